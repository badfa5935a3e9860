/*
 * Builds the rows of a table of result files, then filters, sorts and lays them out as text.
 * MakeOverviewRow and MakeFailedOverviewRow produce the rows; ArrangeOverview picks and orders
 * them as indices into the caller's vector, and OverviewTextTable takes such an index list, so
 * both must be given the same unchanged rows. Both read cells through OverviewCellText, so the
 * filter matches formatted text and not raw numbers. A failed row has just a file name and a
 * message, and sorting and column widths treat it separately.
 */
#include "core/analysis/Overview.h"

#include "core/analysis/ResultCsv.h"
#include "core/text/Cp1251.h"
#include "core/text/ErrorText.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace telso::analysis {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;  // an ill-formed UTF-8 byte

// The code point at `i` (advanced past it), kInvalid for a byte that does
// not start a well-formed sequence (then one byte is taken).
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07u, minimum = 0x10000;
  } else {
    ++i;
    return kInvalid;
  }
  // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
  // is not read past it.
  if (i + length > s.size()) {
    ++i;
    return kInvalid;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so a valid character starting right after it is still
      // decoded.
      ++i;
      return kInvalid;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3Fu);
  }
  // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte sequence
  // must reach.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kInvalid;
  }
  i += length;
  return cp;
}

// Lower case for the letters records and file names hold: Latin, Latin-1
// and Cyrillic (the letters of Windows-1251).
char32_t Folded(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
  if (cp >= 0x400 && cp <= 0x40F) return cp + 0x50;
  if (cp == 0x490) return 0x491;
  return cp;
}

std::u32string FoldedText(std::string_view utf8) {
  std::u32string folded;
  // NextCodePoint advances i by at least one, which ends the loop. Ill-formed bytes all become
  // kInvalid, so texts that differ only in them fold alike.
  for (std::size_t i = 0; i < utf8.size();) folded += Folded(NextCodePoint(utf8, i));
  return folded;
}

bool IsDigit(char32_t cp) { return cp >= '0' && cp <= '9'; }

// Natural order of folded texts: digit runs by their value, then the other
// characters by code point; the shorter text first.
int CompareNatural(const std::u32string& a, const std::u32string& b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      std::size_t endA = i;
      std::size_t endB = j;
      while (endA < a.size() && IsDigit(a[endA])) ++endA;
      while (endB < b.size() && IsDigit(b[endB])) ++endB;
      // With leading zeros gone, the longer run is the larger number, so nothing is converted and
      // nothing can overflow: in "file9" and "file10" the runs are 1 and 2 digits long. "007" and
      // "7" compare equal here.
      if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
      for (; i < endA; ++i, ++j) {
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
      }
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool HasValue(const OverviewRow& row, int column) { return column == ovFile || !row.failed; }

double NumberOf(const OverviewRow& row, int column) {
  switch (column) {
    case ovMean: return row.mean;
    case ovSd: return row.sd;
    case ovWrong: return row.wrong;
    // Callers must pass a numeric column, and the time columns must be numbered consecutively from
    // ovTime1, as the difference is the array index.
    default: return row.times[static_cast<std::size_t>(column - ovTime1)];
  }
}

const std::string& TextOf(const OverviewRow& row, int column) {
  switch (column) {
    case ovTag: return row.tag;
    case ovSubject: return row.subject;
    case ovExamination: return row.examination;
    default: return row.file;
  }
}

// Indexed by column number, so the order must follow the ov constants.
const char* const kHeader[ovColumnCount] = {"file",  "tag",   "subject", "examination", "mean",  "sd",
                                            "wrong", "time1", "time2",   "time3",       "time4", "time5"};

std::size_t CodePointWidth(char32_t cp) {
  if ((cp >= 0x300 && cp <= 0x36F) || (cp >= 0x483 && cp <= 0x489) || (cp >= 0x200B && cp <= 0x200F)) {
    return 0;
  }
  if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
      (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) ||
      (cp >= 0x20000 && cp <= 0x3FFFD)) {
    return 2;
  }
  return 1;
}

std::string Padded(const std::string& text, std::size_t width, bool right) {
  // Measured in screen columns, since a Cyrillic letter has two bytes but takes one column. The
  // comparison below keeps the unsigned subtraction from wrapping when the text is wider than its
  // column.
  const std::size_t used = DisplayWidth(text);
  const std::string fill(width > used ? width - used : 0, ' ');
  return right ? fill + text : text + fill;
}

}  // namespace

OverviewRow MakeOverviewRow(std::filesystem::path path, std::string file, const AnalysisResult& result) {
  OverviewRow row;
  row.path = std::move(path);
  row.file = std::move(file);
  row.tag = text::Cp1251ToUtf8(result.recordTag);
  row.subject = text::Cp1251ToUtf8(result.subjectLine);
  row.examination = text::Cp1251ToUtf8(result.title[1]);
  row.mean = result.mean;
  row.sd = result.sd;
  // The result must hold at least as many points as the row has times; a point of another colour
  // than clGreen counts as wrong.
  for (std::size_t i = 0; i < row.times.size(); ++i) {
    row.times[i] = result.points[i].y;
    if (result.points[i].colour != clGreen) ++row.wrong;
  }
  return row;
}

OverviewRow MakeFailedOverviewRow(std::filesystem::path path, std::string file, std::string_view message,
                                  std::string_view cause) {
  OverviewRow row;
  row.path = std::move(path);
  row.file = std::move(file);
  row.failed = true;
  row.message = text::ErrorReportText(message);
  if (!cause.empty()) row.message.append(" ").append(cause);
  return row;
}

bool IsNumericColumn(int column) { return column >= ovMean && column < ovColumnCount; }

std::string OverviewCellText(const OverviewRow& row, int column, char decimalSeparator, int decimals) {
  if (column == ovFile) return row.file;
  // Tested before the numeric columns, so that a failed row shows its message under the tag and
  // blanks elsewhere, not numbers it was never given.
  if (row.failed) return column == ovTag ? row.message : std::string();
  if (column == ovWrong) return std::to_string(row.wrong);
  if (IsNumericColumn(column)) {
    if (decimals < 0) return ShortestNumberText(NumberOf(row, column), decimalSeparator);
    std::array<char, 64> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, NumberOf(row, column));
    std::string text(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
  }
  return TextOf(row, column);
}

// Finds the first day.month.year in the text and returns {year, month, day, hour, minute}, the
// order in which array comparison is chronological. "Test 3.04.2021 9:15" gives {2021, 4, 3, 9,
// 15}.
std::optional<std::array<int, 5>> FirstDateIn(std::string_view text) {
  const auto digits = [&](std::size_t& i, std::size_t least, std::size_t most) -> std::optional<int> {
    std::size_t n = 0;
    int value = 0;
    while (i < text.size() && n < most && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      ++i;
      ++n;
    }
    if (n < least) return std::nullopt;
    return value;
  };
  for (std::size_t start = 0; start < text.size(); ++start) {
    if (text[start] < '0' || text[start] > '9') continue;
    // A date may start only at the first digit of a run; otherwise "112.04.2021" would yield
    // 12.04.2021 from its second digit.
    if (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') continue;
    std::size_t i = start;
    const auto day = digits(i, 1, 2);
    if (!day || i >= text.size() || text[i] != '.') continue;
    ++i;
    const auto month = digits(i, 1, 2);
    if (!month || i >= text.size() || text[i] != '.') continue;
    ++i;
    const auto year = digits(i, 4, 4);
    if (!year || (i < text.size() && text[i] >= '0' && text[i] <= '9')) continue;
    if (*day < 1 || *day > 31 || *month < 1 || *month > 12) continue;
    std::array<int, 5> key = {*year, *month, *day, 0, 0};
    std::size_t t = i;
    if (t < text.size() && text[t] == ' ') {
      ++t;
      const auto hour = digits(t, 1, 2);
      if (hour && t < text.size() && text[t] == ':') {
        ++t;
        const auto minute = digits(t, 2, 2);
        // An incomplete time, such as "9:5", leaves 0:00 and does not cost the date.
        if (minute) key[3] = *hour, key[4] = *minute;
      }
    }
    return key;
  }
  return std::nullopt;
}

std::vector<std::size_t> ArrangeOverview(const std::vector<OverviewRow>& rows, const OverviewOrder& order,
                                         char decimalSeparator, int decimals) {
  std::vector<std::size_t> picked;
  const std::u32string filter = FoldedText(order.filter);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    bool keep = filter.empty();
    for (int column = 0; !keep && column < ovColumnCount; ++column) {
      // The cell is searched as formatted, so "1,5" can match a mean shown with a comma, and a
      // failed row can be found by its message through the tag cell.
      keep = FoldedText(OverviewCellText(rows[r], column, decimalSeparator, decimals)).find(filter) !=
             std::u32string::npos;
    }
    if (keep) picked.push_back(r);
  }

  const int column = order.column >= 0 && order.column < ovColumnCount ? order.column : ovFile;
  std::vector<std::u32string> keys;
  std::vector<std::optional<std::array<int, 5>>> dates;
  if (!IsNumericColumn(column)) {
    // Keys are folded once ahead of the sort and indexed by row number, so the slots of rows the
    // filter dropped stay empty.
    keys.resize(rows.size());
    for (const std::size_t r : picked) keys[r] = FoldedText(TextOf(rows[r], column));
  }
  if (column == ovExamination) {
    dates.resize(rows.size());
    for (const std::size_t r : picked) dates[r] = FirstDateIn(TextOf(rows[r], column));
  }
  const auto compare = [&](std::size_t a, std::size_t b) {
    if (IsNumericColumn(column)) {
      const double x = NumberOf(rows[a], column);
      const double y = NumberOf(rows[b], column);
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (!dates.empty()) {
      // Rows with a date come before those without one; descending order turns this round too.
      if (dates[a].has_value() != dates[b].has_value()) return dates[a].has_value() ? -1 : 1;
      if (dates[a] && *dates[a] != *dates[b]) return *dates[a] < *dates[b] ? -1 : 1;
    }
    const int natural = CompareNatural(keys[a], keys[b]);
    if (natural != 0) return natural;
    // Texts that compare alike, such as "A" and "a" or "01" and "1", are told apart by their
    // bytes.
    const std::string& x = TextOf(rows[a], column);
    const std::string& y = TextOf(rows[b], column);
    return x < y ? -1 : (y < x ? 1 : 0);
  };
  std::stable_sort(picked.begin(), picked.end(), [&](std::size_t a, std::size_t b) {
    const bool valueA = HasValue(rows[a], column);
    const bool valueB = HasValue(rows[b], column);
    // Decided before the direction is looked at, so rows without a value stay at the end in
    // ascending and descending order alike.
    if (valueA != valueB) return valueA;
    // Two rows without a value count as equal, and the stable sort keeps their input order.
    if (!valueA) return false;
    const int c = compare(a, b);
    // Equal rows must give false in both directions, as std::stable_sort requires of its
    // comparison.
    return order.ascending ? c < 0 : c > 0;
  });
  return picked;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = NextCodePoint(utf8, i);
    width += cp == kInvalid ? 1 : CodePointWidth(cp);
  }
  return width;
}

std::string OverviewTextTable(const std::vector<OverviewRow>& rows, const std::vector<std::size_t>& order,
                              char decimalSeparator) {
  std::vector<std::array<std::string, ovColumnCount>> lines(order.size() + 1);
  for (int c = 0; c < ovColumnCount; ++c) lines[0][static_cast<std::size_t>(c)] = kHeader[c];
  std::array<std::size_t, ovColumnCount> widths{};
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const OverviewRow* row = k == 0 ? nullptr : &rows[order[k - 1]];
    for (int c = 0; c < ovColumnCount; ++c) {
      auto& cell = lines[k][static_cast<std::size_t>(c)];
      if (row != nullptr) cell = text::VisibleText(OverviewCellText(*row, c, decimalSeparator));
      // A failed row's message is left out of the widths, so a long one does not stretch the tag
      // column for the other rows.
      const bool counts = row == nullptr || !row->failed || c == ovFile;
      if (counts)
        widths[static_cast<std::size_t>(c)] =
            std::max(widths[static_cast<std::size_t>(c)], DisplayWidth(cell));
    }
  }

  std::string table;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const bool failed = k > 0 && rows[order[k - 1]].failed;
    std::string line;
    for (int c = 0; c < ovColumnCount; ++c) {
      const auto& cell = lines[k][static_cast<std::size_t>(c)];
      if (c > 0) line += "  ";
      if (failed && c == ovTag) {
        line += cell;
        break;
      }
      line += Padded(cell, widths[static_cast<std::size_t>(c)], IsNumericColumn(c));
    }
    // For a line of nothing but spaces find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // erases the whole line.
    line.erase(line.find_last_not_of(' ') + 1);
    table += line + "\n";
  }
  return table;
}

}  // namespace telso::analysis
