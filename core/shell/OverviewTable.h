// The overview «Обзор данных» as every window shows it: the rows of the
// result files (core/analysis/Overview.h) arranged by the sorting column and the
// filter text, the column titles, the count line, and the stepping from the
// record opened last to the next or previous file in that arrangement.
//
// Texts are UTF-8; the mean, the deviation and the times show two decimals,
// as the report has them. Paths are compared as the window spells them;
// the window passes one spelling per file (a clean absolute path).
#pragma once

#include "core/analysis/Overview.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telso::shell {

inline constexpr std::string_view kOverviewCaption = "Обзор данных";
inline constexpr std::string_view kOverviewFilterLabel = "Фильтр:";

// The decimals of the table's numbers.
inline constexpr int kOverviewDecimals = 2;

// The title of a column (analysis::TOverviewColumn).
std::string_view OverviewColumnTitle(int column);

class OverviewTable {
 public:
  explicit OverviewTable(char decimalSeparator) : separator_(decimalSeparator) {}

  // The rows in the order they were found; arranged at once.
  void SetRows(std::vector<analysis::OverviewRow> rows);
  // Keeps the rows where a shown cell contains the text (trimmed), letter
  // case aside.
  void SetFilter(std::string_view filter);
  // A column clicked for the first time sorts upwards.
  void SortBy(int column, bool ascending);
  const analysis::OverviewOrder& Order() const { return order_; }
  // Rows with their arrangement by Order(), made elsewhere (ArrangeRows on
  // another thread); gives back the rows it held.
  std::vector<analysis::OverviewRow> SetArranged(std::vector<analysis::OverviewRow> rows,
                                                 std::vector<std::size_t> shown);

  std::size_t ShownCount() const { return shown_.size(); }
  std::size_t AllCount() const { return rows_.size(); }
  // The row at a shown position, top to bottom.
  const analysis::OverviewRow& ShownRow(std::size_t shown) const { return rows_[shown_[shown]]; }
  std::string CellText(std::size_t shown, int column) const;
  char DecimalSeparator() const { return separator_; }

  // "Файлов: <shown> из <all>".
  std::string CountText() const;

 private:
  void Arrange();

  char separator_;
  std::vector<analysis::OverviewRow> rows_;
  analysis::OverviewOrder order_;
  std::vector<std::size_t> shown_;
};

// The shown rows' indices by the order, as the table arranges them; for
// arranging on a thread of its own.
std::vector<std::size_t> ArrangeRows(const std::vector<analysis::OverviewRow>& rows,
                                     const analysis::OverviewOrder& order, char decimalSeparator);

// Stepping from the file opened last through the files in their shown
// order. From a file not among them (or none), a step forward goes to the
// first and a step back to the last.
struct StepOutcome {
  std::optional<std::size_t> target;  // the position to open; empty at either end
  bool pastEnd = false;               // the step would leave the list
};
StepOutcome StepThrough(const std::vector<std::string>& files, std::string_view opened, int step);

// The result files under the Data folder in the overview's first order (by
// the name shown, a file in a subfolder with its folder), for stepping
// before the overview has been opened.
std::vector<std::filesystem::path> FilesInNameOrder(const std::filesystem::path& dataFolder);

// What the window says at either end of the stepping.
inline constexpr std::string_view kFirstFileNotice = "Это первый файл списка";
inline constexpr std::string_view kLastFileNotice = "Это последний файл списка";
inline constexpr std::string_view EndNotice(int step) {
  return step < 0 ? kFirstFileNotice : kLastFileNotice;
}

// The row Enter in the filter box opens: the current one, else the first
// shown; none when no row is shown.
std::optional<std::size_t> RowForEnter(std::optional<std::size_t> current, std::size_t shownCount);

}  // namespace telso::shell
