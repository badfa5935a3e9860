#include "qt/export/OverviewExport.h"

#include "core/shell/OverviewCsv.h"
#include "core/shell/ProposedFiles.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/Utf8String.h"

#include <QFileInfo>

namespace telso::exporting {

QString SaveOverviewCsv(QWidget* parent, FileDialogs& dialogs, FileDialogState& dialog,
                        const QString& programDir, const ConfirmReplace& confirmReplace,
                        const std::function<std::string()>& csv) {
  dialog.title = kOverviewCsvDialogTitle;
  dialog.filter = kOverviewCsvDialogFilter;
  dialog.initialFolder = FromUtf8(shell::ResultsFolder(ToUtf8(programDir)));
  dialog.fileName = FromUtf8(shell::ProposedOverviewCsvPath(ToUtf8(programDir)));
  RequireProposedFolder(dialog.fileName);
  const auto chosen = dialogs.GetSaveFileName(parent, dialog);
  if (!chosen) return {};
  const QString path = FromUtf8(shell::WithCsvExtension(ToUtf8(*chosen)));
  if (path != *chosen && QFileInfo::exists(path) && confirmReplace && !confirmReplace(path)) return {};
  SaveFileAtomically(path, csv());
  return path;
}

}  // namespace telso::exporting
