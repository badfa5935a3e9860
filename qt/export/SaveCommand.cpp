/*
 * Carries one save from dialog setup to the callback that writes. The caller's dialog state is
 * changed in place, so title, folder and any new filter stay set even after a cancel. Each early
 * return comes before save is called.
 */
#include "qt/export/SaveCommand.h"

#include "core/shell/ProposedFiles.h"
#include "qt/export/Utf8String.h"

#include <QFileInfo>

namespace telso::exporting {

std::optional<QString> RunSaveCommand(QWidget* parent, FileDialogs& dialogs, FileDialogState& dialog,
                                      const QString& programDir, const SaveCommand& command,
                                      const std::function<void(const QString& path)>& save) {
  dialog.title = command.title;
  if (command.filter) dialog.filter = *command.filter;
  dialog.initialFolder = FromUtf8(shell::ResultsFolder(ToUtf8(programDir)));
  dialog.fileName = command.proposedPath;
  RequireProposedFolder(dialog.fileName);
  const auto chosen = dialogs.GetSaveFileName(parent, dialog);
  if (!chosen) return std::nullopt;
  if (command.afterBox) command.afterBox();

  const QString path = command.withExtension ? command.withExtension(*chosen) : *chosen;
  // If withExtension turns "a" into "a.pdf" and that file exists, confirmReplace decides; without
  // that callback the save goes straight ahead.
  if (path != *chosen && QFileInfo::exists(path) && command.confirmReplace) {
    if (!command.confirmReplace(path)) return std::nullopt;
    if (command.afterBox) command.afterBox();
  }
  save(path);
  return path;
}

}  // namespace telso::exporting
