/*
 * Turns single-byte record text into numbers with scanners that do not consult the C locale.
 * ConvertFloat and ScanAnswer both split their text into DecimalParts and pass it to
 * PartsToDouble, which writes a plain number string for std::from_chars. ConvertFloat is strict
 * and throws on leftover characters or an infinite value, while ScanAnswer keeps what it could
 * read and does not reject bad text. ConvertInteger adds up its digits itself, and no state is
 * kept between calls.
 */
#include "core/analysis/NumberConversion.h"

#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace telso::analysis {

namespace {

constexpr char kSpace = ' ';
constexpr char kFullStop = '.';
// Exponents are summed with this cap; anything past it is out of a double's
// range in either direction, however many digits the mantissa has.
constexpr long long kExponentCap = 100000000;

// Compares the char directly because std::isdigit is undefined for negative values, which bytes
// from 0x80 up have where char is signed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number taken apart by one of the scanners: the digits before and after
// the decimal point, the sign and the exponent digits.
struct DecimalParts {
  bool negative = false;
  // Views into the scanned text, so the parts must not outlive it; an empty view means no digits
  // were found.
  std::string_view integerDigits;
  std::string_view fractionDigits;
  bool exponentNegative = false;
  std::string_view exponentDigits;
};

std::size_t SkipDigits(std::string_view text, std::size_t p) {
  while (p < text.size() && IsDigit(text[p])) ++p;
  return p;
}

long long CappedExponent(const DecimalParts& parts) {
  long long value = 0;
  for (const char c : parts.exponentDigits) {
    value = value * 10 + (c - '0');
    // Tested after each digit, so the value before a step is at most 100000000 and the
    // multiplication stays far inside long long.
    if (value > kExponentCap) {
      value = kExponentCap;
      break;
    }
  }
  return parts.exponentNegative ? -value : value;
}

// The value of the parts as the nearest double. A value too large for a
// double gives infinity, one too small gives zero (both with the sign).
double PartsToDouble(const DecimalParts& parts) {
  std::string c;
  c.reserve(parts.integerDigits.size() + parts.fractionDigits.size() + parts.exponentDigits.size() + 4);
  // A plus sign is not written, because from_chars accepts only a minus sign in front of the
  // number.
  if (parts.negative) c.push_back('-');
  c.append(parts.integerDigits.empty() ? std::string_view("0") : parts.integerDigits);
  if (!parts.fractionDigits.empty()) {
    c.push_back('.');
    c.append(parts.fractionDigits);
  }
  if (!parts.exponentDigits.empty()) {
    c.push_back('e');
    if (parts.exponentNegative) c.push_back('-');
    c.append(parts.exponentDigits);
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
  (void)end;
  // The string is well formed, so the error left is a value out of range. from_chars then leaves
  // the value at 0 for overflow and underflow alike, and the direction has to be worked out below.
  if (ec == std::errc()) return value;

  // Out of range: decide the direction by the decimal magnitude of the first
  // significant digit.
  long long magnitude = 0;
  // For 1e400 the magnitude is 1, and 1 + 400 > 0 gives infinity. For 0.001e-400 the first
  // non-zero fraction digit is at index 2, and -2 - 400 gives zero.
  const std::size_t firstInteger = parts.integerDigits.find_first_not_of('0');
  if (firstInteger != std::string_view::npos) {
    magnitude = static_cast<long long>(parts.integerDigits.size() - firstInteger);
  } else {
    const std::size_t firstFraction = parts.fractionDigits.find_first_not_of('0');
    magnitude = -static_cast<long long>(firstFraction == std::string_view::npos ? 0 : firstFraction);
  }
  const double sign = parts.negative ? -1.0 : 1.0;
  if (magnitude + CappedExponent(parts) > 0) return sign * std::numeric_limits<double>::infinity();
  return sign * 0.0;
}

}  // namespace

double ConvertFloat(std::string_view text, char decimalSeparator) {
  const auto invalid = [&] {
    return AnalysisError("'" + text::Cp1251ToUtf8(text) + "' is not a valid floating point value");
  };
  DecimalParts parts;
  std::size_t p = 0;
  while (p < text.size() && text[p] == kSpace) ++p;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    parts.negative = text[p] == '-';
    ++p;
  }
  std::size_t start = p;
  p = SkipDigits(text, p);
  parts.integerDigits = text.substr(start, p - start);
  if (p < text.size() && text[p] == decimalSeparator) {
    start = ++p;
    p = SkipDigits(text, p);
    parts.fractionDigits = text.substr(start, p - start);
  }
  // Digits on one side are enough: with a comma as separator "5," and ",5" pass, while "," and
  // "E5" stop here.
  if (parts.integerDigits.empty() && parts.fractionDigits.empty()) throw invalid();
  if (p < text.size() && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      parts.exponentNegative = text[p] == '-';
      ++p;
    }
    start = p;
    p = SkipDigits(text, p);
    parts.exponentDigits = text.substr(start, p - start);
    if (parts.exponentDigits.empty()) throw invalid();
  }
  while (p < text.size() && text[p] == kSpace) ++p;
  // Whatever the scan did not consume makes the text invalid: with a comma as separator "1.5"
  // stops at index 1 of 3.
  if (p != text.size()) throw invalid();

  const double value = PartsToDouble(parts);
  if (std::isinf(value)) throw invalid();
  return value;
}

std::int32_t ConvertInteger(std::string_view text) {
  const auto invalid = [&] {
    return AnalysisError("'" + text::Cp1251ToUtf8(text) + "' is not a valid integer value");
  };
  std::size_t p = 0;
  while (p < text.size() && text[p] == kSpace) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  unsigned base = 10;
  if (p < text.size() && text[p] == '$') {
    base = 16;
    ++p;
  } else if (p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X')) {
    base = 16;
    p += 2;
  }
  // The magnitude may reach 2^31 for the most negative value.
  constexpr long long kLimit = 1LL << 31;
  long long magnitude = 0;
  const std::size_t first = p;
  for (; p < text.size(); ++p) {
    const char c = text[p];
    unsigned digit = 0;
    if (IsDigit(c)) {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      throw invalid();
    }
    magnitude = magnitude * base + digit;
    // Testing after each digit keeps the magnitude at or below 2^31 before the next step, so it
    // cannot overflow; "$FFFFFFFF" is rejected here instead of wrapping to -1.
    if (magnitude > kLimit) throw invalid();
  }
  if (p == first) throw invalid();
  // 2147483648 is refused, while -2147483648 passes.
  if (!negative && magnitude == kLimit) throw invalid();
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

// Stops without an error where the number ends: "12abc" gives 12, "3,5" gives 3 and "-" gives 0.
double ScanAnswer(std::string_view field) {
  DecimalParts parts;
  std::size_t p = 0;
  while (p < field.size() && field[p] == kSpace) ++p;
  if (p < field.size() && (field[p] == '+' || field[p] == '-')) {
    parts.negative = field[p] == '-';
    ++p;
  }
  std::size_t start = p;
  p = SkipDigits(field, p);
  parts.integerDigits = field.substr(start, p - start);
  if (p < field.size() && field[p] == kFullStop) {
    start = ++p;
    p = SkipDigits(field, p);
    parts.fractionDigits = field.substr(start, p - start);
  }
  if (parts.integerDigits.empty() && parts.fractionDigits.empty()) return 0.0;
  if (p < field.size() && (field[p] == 'E' || field[p] == 'e')) {
    ++p;
    bool exponentNegative = false;
    if (p < field.size() && (field[p] == '+' || field[p] == '-')) {
      exponentNegative = field[p] == '-';
      ++p;
    }
    start = p;
    p = SkipDigits(field, p);
    // An exponent letter without digits adds nothing to the number read.
    parts.exponentDigits = field.substr(start, p - start);
    parts.exponentNegative = exponentNegative;
  }
  return PartsToDouble(parts);
}

}  // namespace telso::analysis
