// The overview of many result files: one row per file with the record's
// tag, subject line, examination line (record line 7, the chart's second
// title line), mean, standard deviation, number of wrong answers and the five
// solving times; a file that fails shows its message instead of the values.
//
// The table is a plain value: rows in the order they were found, and an
// order (sorting column, direction, filter text) that picks and arranges
// them. Texts are UTF-8. Numbers are shown in their shortest exact form (or
// with a fixed number of decimals, as a window shows them) with the decimal
// separator the records were read with, and they sort as numbers. Texts sort
// without regard to letter case (Latin and Cyrillic), with runs of digits
// compared as numbers ("2" before "10"); the examination line sorts by the
// first date it holds ("14.12.2026 10:42": day, month, year, then the time),
// in ascending order lines with a date before those without. Rows without a
// value in the sorting column (failing files) come after the others in
// either direction; ties keep the rows' own order.
//
// The filter keeps the rows where one shown cell (the message of a failing
// file included) contains the filter text, letter case aside. An empty
// filter keeps every row.
#pragma once

#include "core/analysis/AnalysisResult.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telso::analysis {

enum TOverviewColumn {
  ovFile,
  ovTag,
  ovSubject,
  ovExamination,
  ovMean,
  ovSd,
  ovWrong,
  ovTime1,
  ovTime2,
  ovTime3,
  ovTime4,
  ovTime5,
  ovColumnCount
};

struct OverviewRow {
  std::filesystem::path path;  // the file to open
  std::string file;            // the file as shown
  bool failed = false;
  std::string message;      // a failing file's error report text
  std::string tag;          // RecordTag
  std::string subject;      // SubjectLine
  std::string examination;  // record line 7
  double mean = 0;
  double sd = 0;
  int wrong = 0;  // tasks whose answer is not the key
  std::array<double, kTaskCount> times{};
};

OverviewRow MakeOverviewRow(std::filesystem::path path, std::string file, const AnalysisResult& result);
// `message` is the error's own message; the row keeps it by the full-stop
// rule of the error report, followed by its likely cause when there is one
// (core/analysis/FailureCause.h).
OverviewRow MakeFailedOverviewRow(std::filesystem::path path, std::string file, std::string_view message,
                                  std::string_view cause = {});

// Whether the column holds numbers (shown right-aligned, sorted as numbers).
bool IsNumericColumn(int column);

// Shortest exact form of numbers (OverviewCellText's `decimals`).
inline constexpr int kShortestNumbers = -1;

// The text of a cell. A failing row shows its file and, in the tag column,
// its message; its other cells are empty. `decimals`: the decimals of the
// mean, the deviation and the times (the number of wrong answers is whole).
std::string OverviewCellText(const OverviewRow& row, int column, char decimalSeparator,
                             int decimals = kShortestNumbers);

struct OverviewOrder {
  int column = ovFile;
  bool ascending = true;
  std::string filter;
};

// The indices of the rows that pass the filter (matched against the cells
// as OverviewCellText shows them with `decimals`), arranged by the order.
std::vector<std::size_t> ArrangeOverview(const std::vector<OverviewRow>& rows, const OverviewOrder& order,
                                         char decimalSeparator, int decimals = kShortestNumbers);

// The first date in a text, "d.m.yyyy" (day and month of one or two
// digits), with the time "h:mm" when one follows after a space, as a
// comparable key: year, month, day, hour, minute. Nothing without a date.
std::optional<std::array<int, 5>> FirstDateIn(std::string_view text);

// The rows as an aligned text table for a terminal: a header line, then one
// line per row, columns two spaces apart, numbers right-aligned, widths
// measured in terminal columns. A failing row's message follows its file in
// place of the values. Characters that would not show, or would act on the
// terminal, are written as the error report writes them ("\x1B",
// core/text/ErrorText.h). Lines end with LF.
std::string OverviewTextTable(const std::vector<OverviewRow>& rows, const std::vector<std::size_t>& order,
                              char decimalSeparator);

// The terminal columns a UTF-8 text takes (wide East Asian characters two,
// combining marks none).
std::size_t DisplayWidth(std::string_view utf8);

}  // namespace telso::analysis
