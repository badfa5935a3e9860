// The overview's rows as its table shows them: the overview table
// (core/shell/OverviewTable.h) arranged by the header's sorting and the
// filter text, as a Qt table model. A failed row shows in the error colour,
// its message the tooltip of its cells.
#pragma once

#include "core/analysis/Overview.h"
#include "core/shell/OverviewTable.h"

#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <vector>

namespace telso::app {

class OverviewModel : public QAbstractTableModel {
 public:
  OverviewModel(char decimalSeparator, QObject* parent);

  void SetRows(std::vector<analysis::OverviewRow> rows);
  // Rows with their arrangement by Order(), made elsewhere; gives back the
  // rows it held.
  std::vector<analysis::OverviewRow> SetArranged(std::vector<analysis::OverviewRow> rows,
                                                 std::vector<std::size_t> shown);
  const analysis::OverviewOrder& Order() const { return table_.Order(); }
  char Separator() const { return table_.DecimalSeparator(); }
  void SetFilter(const QString& filter);
  const analysis::OverviewRow& RowAt(int row) const { return table_.ShownRow(static_cast<std::size_t>(row)); }
  QString PathAt(int row) const;
  int RowOf(const QString& path) const;
  int AllRows() const { return static_cast<int>(table_.AllCount()); }
  QString CountText() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  shell::OverviewTable table_;
};

// The columns whose long texts are cut short in the middle.
bool IsTextColumn(int column);

}  // namespace telso::app
