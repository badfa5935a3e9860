/*
 * Builds the table as one growing string: ResultCsvStart gives its beginning, and
 * AppendResultCsvRow adds a record at a time. Record texts pass through three steps in a fixed
 * order: conversion to UTF-8, the apostrophe guard of SpreadsheetText, and last the quoting in
 * AppendRow, so that an added apostrophe lands inside the quotes. Computed numbers skip the guard,
 * so a negative one stays a number.
 */
#include "core/analysis/ResultCsv.h"

#include "core/text/Cp1251.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

namespace telso::analysis {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kSeparator = ';';
constexpr std::string_view kLineEnd = "\r\n";

// A text such as a"b;c becomes "a""b;c", and one without special characters is returned unchanged.
std::string Field(std::string_view field) {
  if (field.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// To count as a number, the text after an optional sign must be digits with at most one full stop
// or comma: -16 and +1,5 stay as they are, while -1+2 stops at the second sign and gets the
// apostrophe.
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
  // Requiring a digit keeps a lone sign from passing as a number.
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

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t Utf8SequenceLength(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The smallest code that needs this length. The bytes E0 80 AF decode to 0x2F, below 0x800, so
  // this overlong form of a slash is refused.
  std::uint32_t lowest = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string ShowAsUtf8(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = Utf8SequenceLength(bytes);
    if (length > 0) {
      shown.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
      continue;
    }
    const auto byte = static_cast<std::uint8_t>(bytes.front());
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 15];
    // One byte is dropped, not the whole broken sequence, so a valid character right after it
    // still appears as itself.
    bytes.remove_prefix(1);
  }
  return shown;
}

std::string ShortestNumberText(double value, char decimalSeparator) {
  char buffer[64];
  // Without a format, to_chars gives the shortest text that reads back exactly, with a full stop
  // whatever the locale; 0.5 then becomes 0,5 when the separator is a comma.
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
  // The order must match the header of ResultCsvStart: the times of all tasks, then all answers,
  // all keys and all marks, not task by task.
  std::vector<std::string> row = {
      SpreadsheetText(ShowAsUtf8(file)), SpreadsheetText(text::Cp1251ToUtf8(result.recordTag)),
      SpreadsheetText(text::Cp1251ToUtf8(result.subjectLine)),
      ShortestNumberText(result.mean, decimalSeparator), ShortestNumberText(result.sd, decimalSeparator)};
  for (const auto& point : result.points) row.push_back(ShortestNumberText(point.y, decimalSeparator));
  for (const auto& fields : result.fields) row.push_back(SpreadsheetText(text::Cp1251ToUtf8(fields.answer)));
  for (const auto& fields : result.fields) row.push_back(SpreadsheetText(text::Cp1251ToUtf8(fields.key)));
  for (const auto& point : result.points) row.push_back(point.colour == clGreen ? "1" : "0");
  AppendRow(csv, row);
}

}  // namespace telso::analysis
