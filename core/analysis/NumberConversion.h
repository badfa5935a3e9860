// The three number conversions of a result record, on single-byte text.
//
// - ConvertFloat: line 9 (mean), line 10 (SD) and the time fields. Spaces
//   may stand before and after the number: [+|-] digits [SEP digits]
//   [(E|e) [+|-] digits], at least one digit in the mantissa, SEP being the
//   regional decimal separator. The value must be a finite double (a value
//   too small for a double becomes zero).
// - ConvertInteger: the key field. Spaces before the number only, nothing
//   after it: [+|-] decimal digits, or hexadecimal digits after "$" or "0x".
//   The value must fit a signed 32-bit integer.
// - ScanAnswer: the answer field; never fails. Leading spaces are skipped,
//   then [+|-] digits [. digits] [(E|e) [+|-] digits], the full stop always
//   being the decimal point. The value is the number read up to the first
//   character that cannot continue it, with its sign, fraction and exponent;
//   without any digit it is 0.
//
// ConvertFloat and ConvertInteger throw AnalysisError with the messages
// "'%s' is not a valid floating point value" / "'%s' is not a valid integer
// value", the converted text (untrimmed, turned into UTF-8) in place of %s.
#pragma once

#include <cstdint>
#include <string_view>

namespace telso::analysis {

double ConvertFloat(std::string_view text, char decimalSeparator);

std::int32_t ConvertInteger(std::string_view text);

double ScanAnswer(std::string_view field);

}  // namespace telso::analysis
