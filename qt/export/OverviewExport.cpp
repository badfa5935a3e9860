/*
 * Describes the CSV save as a SaveCommand and leaves the dialog sequence to RunSaveCommand, which
 * receives the writing step as a callback. The shell's path helpers take UTF-8, so names are
 * converted from QString and back around them. The CSV text is produced inside that callback, once
 * a path is known.
 */
#include "qt/export/OverviewExport.h"

#include "core/shell/OverviewCsv.h"
#include "core/shell/ProposedFiles.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/FileDialogs.h"
#include "qt/export/SaveCommand.h"
#include "qt/export/Utf8String.h"

namespace telso::exporting {

ConfirmReplace AskBeforeReplacingOverviewCsv(QWidget* parent) {
  // Holds the bare parent pointer, so the widget must still exist when the question is asked.
  return [parent](const QString& path) { return AskToReplace(parent, kOverviewCsvDialogTitle, path); };
}

QString SaveOverviewCsv(QWidget* parent, FileDialogs& dialogs, FileDialogState& dialog,
                        const QString& programDir, const ConfirmReplace& confirmReplace,
                        const std::function<std::string()>& csv) {
  SaveCommand command;
  command.title = kOverviewCsvDialogTitle;
  command.filter = kOverviewCsvDialogFilter;
  command.proposedPath = FromUtf8(shell::ProposedOverviewCsvPath(ToUtf8(programDir)));
  command.withExtension = [](const QString& chosen) {
    return FromUtf8(shell::WithCsvExtension(ToUtf8(chosen)));
  };
  command.confirmReplace = confirmReplace;
  return RunSaveCommand(parent, dialogs, dialog, programDir, command,
                        [&csv](const QString& path) { SaveFileAtomically(path, csv()); })
      .value_or(QString());
}

}  // namespace telso::exporting
