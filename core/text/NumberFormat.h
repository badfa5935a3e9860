// The user's regional number conventions.
//
// The decimal separator follows the locale the environment names for
// numbers, as the C library and Qt choose it: the first non-empty of
// LC_ALL, LC_NUMERIC and LANG. A locale name is language[_TERRITORY]
// [.codeset][@modifier]; the separator is that of the language (and of the
// few territories that differ from their language), from a table of our
// own, so it is known whether or not the system has that locale installed.
// C, POSIX, an empty or an unknown name give '.'.
//
// On Windows, where the environment names no locale, the separator is that
// of the user's regional settings (a single character below U+0080, else '.').
#pragma once

#include <string_view>

namespace telso::text {

// The separator of the running process's environment, read once and cached.
char RegionalDecimalSeparator();

// The separator of the first non-empty of the three values.
char DecimalSeparatorOfEnvironment(std::string_view lcAll, std::string_view lcNumeric, std::string_view lang);

// The separator of one locale name.
char DecimalSeparatorOfLocale(std::string_view locale);

}  // namespace telso::text
