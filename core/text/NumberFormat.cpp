/*
 * Settles which character separates decimals for the user and keeps the answer for the life of the
 * process. Off Windows, one locale name is picked from three environment values, cut into language
 * and territory, and looked up first among the exceptions, then in the language list. On Windows
 * the cached function asks the system and leaves both tables alone. A change of environment or
 * settings after the first call is not noticed.
 */
#include "core/text/NumberFormat.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace telso::text {

namespace {

// Languages (ISO 639) whose numbers are written with a decimal comma.
constexpr std::array<std::string_view, 58> kCommaLanguages = {
    "af", "an", "ast", "az", "be", "bg", "br",  "bs", "ca", "crh", "cs",  "cv", "da", "de", "el",
    "es", "et", "eu",  "fi", "fo", "fr", "fur", "fy", "gl", "hr",  "hsb", "hu", "hy", "id", "is",
    "it", "ka", "kk",  "ky", "lb", "li", "lt",  "lv", "mk", "nb",  "nl",  "nn", "no", "oc", "pl",
    "pt", "ro", "ru",  "sc", "se", "sk", "sl",  "sq", "sr", "sv",  "tr",  "uk", "vi"};

// Territories whose separator differs from their language's.
struct TerritoryException {
  std::string_view language;
  std::string_view territory;
  char separator;
};
// Keep the count equal to the rows: a spare entry would be empty, match an empty locale name and
// return a null character.
constexpr std::array<TerritoryException, 13> kTerritoryExceptions = {{{"de", "CH", '.'},
                                                                      {"de", "LI", '.'},
                                                                      {"it", "CH", '.'},
                                                                      {"es", "MX", '.'},
                                                                      {"es", "US", '.'},
                                                                      {"es", "PR", '.'},
                                                                      {"es", "DO", '.'},
                                                                      {"es", "GT", '.'},
                                                                      {"es", "HN", '.'},
                                                                      {"es", "NI", '.'},
                                                                      {"es", "PA", '.'},
                                                                      {"es", "SV", '.'},
                                                                      {"en", "ZA", ','}}};

// Unset and empty variables look alike here. The view points into the environment's storage, so
// use it before anything changes that.
[[maybe_unused]] std::string_view EnvironmentValue(const char* name) {  // not read on Windows
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

char DecimalSeparatorOfLocale(std::string_view locale) {
  // An absent mark gives npos, the largest value, so min picks the earlier mark present:
  // "de_CH.UTF-8@euro" becomes "de_CH".
  locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
  const std::size_t split = locale.find_first_of("_-");
  const std::string_view language = locale.substr(0, split);
  // Without the test, npos + 1 would wrap to 0 and make the whole name the territory.
  const std::string_view territory =
      split == std::string_view::npos ? std::string_view() : locale.substr(split + 1);
  // Exceptions go first, or "de_CH" would get the comma of "de". Letter case counts: "DE" matches
  // nothing and gives '.'.
  for (const auto& exception : kTerritoryExceptions) {
    if (exception.language == language && exception.territory == territory) return exception.separator;
  }
  const bool comma =
      std::find(kCommaLanguages.begin(), kCommaLanguages.end(), language) != kCommaLanguages.end();
  return comma ? ',' : '.';
}

char DecimalSeparatorOfEnvironment(std::string_view lcAll, std::string_view lcNumeric,
                                   std::string_view lang) {
  // The first non-empty value decides even when it is unknown: "C" before "de_DE" gives '.'.
  for (const std::string_view name : {lcAll, lcNumeric, lang}) {
    if (!name.empty()) return DecimalSeparatorOfLocale(name);
  }
  return '.';
}

#ifdef _WIN32

// The user's regional setting itself, a separator the user has changed too.
char RegionalDecimalSeparator() {
  static const char separator = [] {
    wchar_t text[4] = {};
    const int length = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, 4);
    // The length includes the final null, so 2 means one character; a failure returns 0 and gives
    // '.'.
    return length == 2 && text[0] > 0 && text[0] < 0x80 ? static_cast<char>(text[0]) : '.';
  }();
  return separator;
}

#else

char RegionalDecimalSeparator() {
  static const char separator = DecimalSeparatorOfEnvironment(
      EnvironmentValue("LC_ALL"), EnvironmentValue("LC_NUMERIC"), EnvironmentValue("LANG"));
  return separator;
}

#endif

}  // namespace telso::text
