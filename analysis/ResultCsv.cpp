/*
 * Builds the text of a CSV table with one row per analysed file. ResultCsvStart must come first,
 * as it writes the byte order mark and the header; AppendResultCsvRow then adds a row to the same
 * string in the same column order. Text cells pass through SpreadsheetText, and AppendRow then
 * quotes them through Field.
 */
#include "analysis/ResultCsv.h"

#include "platform/text/Cp1251.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <vector>

namespace telso::analysis {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kSeparator = ';';
constexpr std::string_view kLineEnd = "\r\n";

// A separator, quote or line break inside a field would split the row, so such a field is wrapped
// in quotes and its own quotes are doubled: a;"b becomes "a;""b".
std::string Field(std::string_view field) {
  if (field.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// A spreadsheet takes text with one of these first characters for a formula, so an apostrophe is
// put before it. Plain signed numbers are let through: -1,5 is scanned to its end and stays, while
// +1+2 stops at the second plus and gets the apostrophe.
std::string SpreadsheetText(std::string field) {
  if (field.empty() || std::string_view("=+-@\t\r").find(field.front()) == std::string_view::npos) {
    return field;
  }
  std::size_t i = (field.front() == '+' || field.front() == '-') ? 1 : 0;
  bool digits = false;
  bool separator = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
    } else {
      break;
    }
  }
  if (digits && i == field.size()) return field;
  return "'" + field;
}

void AppendRow(std::string& csv, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) csv += kSeparator;
    csv += Field(fields[i]);
  }
  csv += kLineEnd;
}

}  // namespace

std::string ShortestNumberText(double value, char decimalSeparator) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, error == std::errc() ? end : buffer);
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

std::string ResultCsvStart() {
  std::vector<std::string> header = {"file", "tag", "subject", "mean", "sd"};
  for (const char* column : {"time", "answer", "key", "correct"}) {
    for (int task = 1; task <= kTaskCount; ++task) header.push_back(column + std::to_string(task));
  }
  std::string csv(kByteOrderMark);
  AppendRow(csv, header);
  return csv;
}

void AppendResultCsvRow(std::string& csv, std::string_view file, const AnalysisResult& result,
                        char decimalSeparator) {
  std::vector<std::string> row = {SpreadsheetText(std::string(file)),
                                  SpreadsheetText(text::Cp1251ToUtf8(result.recordTag)),
                                  SpreadsheetText(text::Cp1251ToUtf8(result.subjectLine)),
                                  ShortestNumberText(result.mean, decimalSeparator),
                                  ShortestNumberText(result.sd, decimalSeparator)};
  // The four groups must follow the header's order, and each needs kTaskCount entries, or the
  // later cells slide under the wrong headings.
  for (const auto& point : result.points) row.push_back(ShortestNumberText(point.y, decimalSeparator));
  for (const auto& fields : result.fields) row.push_back(SpreadsheetText(text::Cp1251ToUtf8(fields.answer)));
  for (const auto& fields : result.fields) row.push_back(SpreadsheetText(text::Cp1251ToUtf8(fields.key)));
  for (const auto& point : result.points) row.push_back(point.colour == clGreen ? "1" : "0");
  AppendRow(csv, row);
}

}  // namespace telso::analysis
