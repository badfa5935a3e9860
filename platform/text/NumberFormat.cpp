/*
 * Finds the decimal separator by briefly switching the process to the environment's numeric
 * locale, then caches it for later calls.
 */
#include "platform/text/NumberFormat.h"

#include <clocale>
#include <cstring>
#include <string>

namespace telso::text {

namespace {

char ReadDecimalSeparator() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned, and the restore
  // below needs it.
  const std::string previous = current != nullptr ? current : "C";
  char separator = '.';
  if (std::setlocale(LC_NUMERIC, "") != nullptr) {
    const std::lconv* conventions = std::localeconv();
    if (conventions != nullptr && conventions->decimal_point != nullptr &&
        std::strlen(conventions->decimal_point) == 1) {
      separator = conventions->decimal_point[0];
    }
  }
  std::setlocale(LC_NUMERIC, previous.c_str());
  return separator;
}

}  // namespace

char RegionalDecimalSeparator() {
  static const char separator = ReadDecimalSeparator();
  return separator;
}

}  // namespace telso::text
