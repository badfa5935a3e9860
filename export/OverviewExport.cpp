/*
 * Fills in a save command for the overview table and runs it; paths cross to the shell helpers as
 * UTF-8 and come back as QString.
 */
#include "export/OverviewExport.h"

#include "export/AtomicFileSave.h"
#include "export/SaveCommand.h"
#include "export/Utf8String.h"
#include "shell/OverviewCsv.h"
#include "shell/ProposedFiles.h"

namespace telso::exporting {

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
  // csv() is called inside the write step, so the text is built only when there is a path to
  // write. No result becomes an empty string.
  return RunSaveCommand(parent, dialogs, dialog, programDir, command,
                        [&csv](const QString& path) { SaveFileAtomically(path, csv()); })
      .value_or(QString());
}

}  // namespace telso::exporting
