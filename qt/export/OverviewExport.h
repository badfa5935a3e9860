// Saving the overview as CSV (core/shell/OverviewCsv.h) from the window: its own
// save dialog (title, "CSV files" filter) starting in the Results folder,
// proposing Results/«Обзор данных.csv»; ".csv" is appended to a chosen name
// without it, with the question before replacing a file of the extended
// name. A missing Results folder is reported as for Save > Analysis.
// Saving is atomic. Throws ExportError; a cancel or a "No" writes nothing.
#pragma once

#include "qt/export/ChartExport.h"
#include "qt/export/FileDialogs.h"

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace telso::exporting {

inline const QString kOverviewCsvDialogTitle = QStringLiteral("Запись обзора данных в CSV-файл");
inline const QString kOverviewCsvDialogFilter = QStringLiteral("CSV files (*.csv)|*.csv");

// The question before a file of the name with ".csv" appended is replaced,
// under the CSV dialog's title.
ConfirmReplace AskBeforeReplacingOverviewCsv(QWidget* parent);

// Returns the path written, or an empty string when nothing was.
QString SaveOverviewCsv(QWidget* parent, FileDialogs& dialogs, FileDialogState& dialog,
                        const QString& programDir, const ConfirmReplace& confirmReplace,
                        const std::function<std::string()>& csv);

}  // namespace telso::exporting
