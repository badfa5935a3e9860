/*
 * Adapts one shell::OverviewTable, which holds the rows, their order and the filter, to Qt's table
 * model interface, converting its UTF-8 texts to QString. Changes to rows, sorting or filter run
 * between beginResetModel and endResetModel, so attached views drop their indexes and read
 * everything again. Row numbers count the shown rows only and go stale with such a change; a path
 * from PathAt, looked up again with RowOf, finds the same file afterwards.
 */
#include "qt/app/OverviewModel.h"

#include "qt/app/OverviewScan.h"
#include "qt/export/FileSystemPath.h"
#include "qt/export/Utf8String.h"

#include <QColor>

namespace telso::app {

namespace {

const QColor kErrorColour(255, 0, 0);  // clRed, as the chart marks a wrong answer

}  // namespace

bool IsTextColumn(int column) { return !analysis::IsNumericColumn(column); }

OverviewModel::OverviewModel(char decimalSeparator, QObject* parent)
    : QAbstractTableModel(parent), table_(decimalSeparator) {}

void OverviewModel::SetRows(std::vector<analysis::OverviewRow> rows) {
  beginResetModel();
  table_.SetRows(std::move(rows));
  endResetModel();
}

std::vector<analysis::OverviewRow> OverviewModel::SetArranged(std::vector<analysis::OverviewRow> rows,
                                                              std::vector<std::size_t> shown) {
  beginResetModel();
  // `rows` carries the new rows in and the replaced ones out to the caller.
  rows = table_.SetArranged(std::move(rows), std::move(shown));
  endResetModel();
  return rows;
}

void OverviewModel::SetFilter(const QString& filter) {
  beginResetModel();
  table_.SetFilter(exporting::ToUtf8(filter));
  endResetModel();
}

// `row` must be a shown row, so a -1 from RowOf must not be passed on.
QString OverviewModel::PathAt(int row) const { return exporting::FromFileSystemPath(RowAt(row).path); }

// Walks the shown rows and compares whole paths, so a file hidden by the filter gives -1 just as
// an unknown one does.
int OverviewModel::RowOf(const QString& path) const {
  for (int r = 0; r < rowCount(); ++r) {
    if (PathAt(r) == path) return r;
  }
  return -1;
}

QString OverviewModel::CountText() const { return exporting::FromUtf8(table_.CountText()); }

int OverviewModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(table_.ShownCount());
}

int OverviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : analysis::ovColumnCount;
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const analysis::OverviewRow& row = RowAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return exporting::FromUtf8(table_.CellText(static_cast<std::size_t>(index.row()), index.column()));
    // The whole text of a cell that may be cut short in the middle.
    case Qt::ToolTipRole:
      // In a failed row the file column falls through and keeps its own text as the tooltip.
      if (row.failed && index.column() != analysis::ovFile) return exporting::FromUtf8(row.message);
      if (!IsTextColumn(index.column())) return {};
      return exporting::FromUtf8(table_.CellText(static_cast<std::size_t>(index.row()), index.column()));
    // An empty QVariant leaves the colour to the view.
    case Qt::ForegroundRole: return row.failed ? QVariant(kErrorColour) : QVariant();
    case Qt::TextAlignmentRole:
      // Numeric columns align right, except in a failed row, where they align left like text.
      return analysis::IsNumericColumn(index.column()) && !row.failed
                 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                 : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
  }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headers go to the base class, which numbers them from 1.
  if (orientation != Qt::Horizontal || section < 0 || section >= analysis::ovColumnCount) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  // A column clicked for the first time sorts upwards.
  if (role == Qt::InitialSortOrderRole) return static_cast<int>(Qt::AscendingOrder);
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  return exporting::FromUtf8(shell::OverviewColumnTitle(section));
}

void OverviewModel::sort(int column, Qt::SortOrder order) {
  beginResetModel();
  // Sorting rearranges the table itself, with no proxy model between, so view rows and RowAt rows
  // stay the same numbers.
  table_.SortBy(column, order == Qt::AscendingOrder);
  endResetModel();
}

}  // namespace telso::app
