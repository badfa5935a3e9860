/*
 * Keeps the overview's rows apart from the order they are shown in: rows_ holds the data, and
 * shown_ holds indexes into it after filtering and sorting. SetRows, SetFilter and SortBy each
 * change one input and then call Arrange, while SetArranged takes an arrangement made beforehand.
 * The free functions below step through files, list them in order and pick a row.
 */
#include "core/shell/OverviewTable.h"

#include "core/analysis/ResultFolder.h"
#include "core/text/Utf8Path.h"

#include <string>

namespace telso::shell {
namespace {

constexpr std::string_view kColumnTitles[analysis::ovColumnCount] = {
    "Файл",   "Шифр",    "Испытуемый", "Обследование", "Среднее", "Ст. откл.",
    "Ошибок", "Время 1", "Время 2",    "Время 3",      "Время 4", "Время 5"};

constexpr std::string_view kSpaces = " \t\n\v\f\r";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kSpaces);
  // Blank text has no first character to keep, and substr would throw on npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
}

}  // namespace

std::string_view OverviewColumnTitle(int column) {
  if (column < 0 || column >= analysis::ovColumnCount) return {};
  return kColumnTitles[column];
}

// The filter and sort order set earlier stay in force for the new rows.
void OverviewTable::SetRows(std::vector<analysis::OverviewRow> rows) {
  rows_ = std::move(rows);
  Arrange();
}

void OverviewTable::SetFilter(std::string_view filter) {
  order_.filter = std::string(Trimmed(filter));
  Arrange();
}

void OverviewTable::SortBy(int column, bool ascending) {
  order_.column = column;
  order_.ascending = ascending;
  Arrange();
}

std::string OverviewTable::CellText(std::size_t shown, int column) const {
  return analysis::OverviewCellText(ShownRow(shown), column, separator_, kOverviewDecimals);
}

std::string OverviewTable::CountText() const {
  return "Файлов: " + std::to_string(shown_.size()) + " из " + std::to_string(rows_.size());
}

// Does not arrange again, so shown must hold indexes into these very rows, as ArrangeRows returns
// them. The previous rows are handed back, which lets the caller choose when they are destroyed.
std::vector<analysis::OverviewRow> OverviewTable::SetArranged(std::vector<analysis::OverviewRow> rows,
                                                              std::vector<std::size_t> shown) {
  std::swap(rows_, rows);
  shown_ = std::move(shown);
  return rows;
}

void OverviewTable::Arrange() { shown_ = ArrangeRows(rows_, order_, separator_); }

// Works only on its arguments, so an arrangement can be made without touching a table and then
// passed to SetArranged.
std::vector<std::size_t> ArrangeRows(const std::vector<analysis::OverviewRow>& rows,
                                     const analysis::OverviewOrder& order, char decimalSeparator) {
  return analysis::ArrangeOverview(rows, order, decimalSeparator, kOverviewDecimals);
}

StepOutcome StepThrough(const std::vector<std::string>& files, std::string_view opened, int step) {
  const auto count = static_cast<long long>(files.size());
  long long at = -1;
  for (long long i = 0; i < count && at < 0; ++i) {
    if (files[static_cast<std::size_t>(i)] == opened) at = i;
  }
  // With 3 files, a step of 1 then lands on index 0 and a step of -1 on index 2.
  if (at < 0) at = step > 0 ? -1 : count;  // from outside the list: its first or last file
  const long long next = at + step;
  // Stepping does not wrap round; an empty list ends here too, as no index is below a count of 0.
  if (next < 0 || next >= count) return {std::nullopt, true};
  return {static_cast<std::size_t>(next), false};
}

std::vector<std::filesystem::path> FilesInNameOrder(const std::filesystem::path& dataFolder) {
  std::vector<analysis::OverviewRow> rows;
  for (const analysis::FoundFile& found : analysis::FindResultFiles(dataFolder)) {
    if (found.error) continue;
    std::string shown = text::Utf8FromPath(found.path.lexically_relative(dataFolder));
    // The relative path is empty when none can be formed, and "." when the found path is
    // dataFolder itself; the full path is used then.
    if (shown.empty() || shown == ".") shown = text::Utf8FromPath(found.path);
    // The rows serve only to carry the path and name into the sort, so no record is decoded.
    rows.push_back(analysis::MakeFailedOverviewRow(found.path, shown, ""));
  }
  std::vector<std::filesystem::path> files;
  for (const std::size_t r : analysis::ArrangeOverview(rows, {}, '.')) files.push_back(rows[r].path);
  return files;
}

// Keeps the current row while it is still shown, otherwise takes the first: row 5 with 3 rows
// shown gives 0. With nothing shown there is no row.
std::optional<std::size_t> RowForEnter(std::optional<std::size_t> current, std::size_t shownCount) {
  if (current && *current < shownCount) return current;
  if (shownCount == 0) return std::nullopt;
  return 0;
}

}  // namespace telso::shell
