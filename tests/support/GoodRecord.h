// Plain records for the tests of the windows and the tools, as the
// test-taking program writes them: Windows-1251 lines ending in CR LF, the
// numbers with the regional decimal separator, which the window and the
// tools read them with.
#pragma once

#include "core/text/Cp1251.h"
#include "core/text/NumberFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace telso::test_support {

inline std::string Cp1251(const char* utf8) { return text::Utf8ToCp1251(utf8); }

// "12.5" with the regional decimal separator.
inline std::string RegionalNumber(std::string digits) {
  for (char& c : digits) {
    if (c == '.') c = text::RegionalDecimalSeparator();
  }
  return digits;
}

inline std::string Padded(const std::string& text, std::size_t width) {
  return std::string(width - text.size(), ' ') + text;
}

// A task row: answer in columns 1-6, key in 18-23, time in 36-44.
inline std::string TaskRow(const std::string& answer, const std::string& key, const char* time) {
  return Padded(answer, 6) + std::string(11, ' ') + Padded(key, 6) + std::string(12, ' ') +
         Padded(RegionalNumber(time), 9);
}

// A task row of fields as they are written, each at its column: the answer
// at 1, the key at 18, the time at 36 (spaces between).
inline std::string TaskFields(std::string_view answer, std::string_view key, std::string_view time) {
  std::string row(answer);
  row.resize(17, ' ');
  row += key;
  row.resize(35, ' ');
  row += time;
  return row;
}

// The lines as a record's text, each ending in CR LF.
inline std::string RecordText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The 17 lines of a complete record (tag "OC-0001", five tasks, one wrong
// answer); tests replace single lines. No lowercase Latin letters, so that
// none scrambles with the tests' key to a byte that loading would cut at or
// expand.
inline std::vector<std::string> GoodRecordLines() {
  return {Cp1251("ОПЕРАТИВНЫЙ СЧЕТ"),
          Cp1251("Испытуемый 01"),
          "OC-0001",
          "-",
          Cp1251("Строка 4"),
          Cp1251("Строка 5"),
          Cp1251("Строка 6"),
          Cp1251("Приборов: 5"),
          "-",
          RegionalNumber("30.0"),
          RegionalNumber("5.0"),
          Cp1251("ОТВЕТ   КЛЮЧ   ВРЕМЯ"),
          TaskRow("12", "12", "10.0"),
          TaskRow("15", "15", "20.0"),
          TaskRow("7", "8", "30.0"),
          TaskRow("3", "3", "40.0"),
          TaskRow("9", "9", "50.0")};
}

}  // namespace telso::test_support
