// The steps every Save command takes: propose a name in the Results
// folder, ask the save dialog, apply the command's extension rule, ask
// before an existing file of the extended name is replaced, then save.
//
// A missing folder of the proposed name is reported before any dialog
// (RequireProposedFolder, FileDialogs.h). The dialog itself asked about
// replacing the name as typed; the question here is only for a name the
// extension rule changed. A cancelled dialog or a "No" saves nothing.
// Throws what `save` throws (ExportError for the atomic saves,
// AtomicFileSave.h).
#pragma once

#include "qt/export/FileDialogs.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace telso::exporting {

// Answers whether an existing file may be replaced.
using ConfirmReplace = std::function<bool(const QString& path)>;

struct SaveCommand {
  QString title;
  // The dialog's filter; nothing keeps the one the dialog has.
  std::optional<QString> filter;
  QString proposedPath;
  // The chosen name as it is saved (an extension appended); empty: as chosen.
  std::function<QString(const QString& chosen)> withExtension;
  // Asked when the extension rule gave an existing file's name; empty: not asked.
  ConfirmReplace confirmReplace;
  // Run after the dialog and after a question box has closed (Save > Chart
  // repaints what they covered before the screen is read).
  std::function<void()> afterBox;
};

// Sets the dialog (the command's title and filter, initial folder
// programDir's Results, the proposed name), runs it and saves under the
// name settled by `command`. Returns that name, or nothing when nothing was
// saved.
std::optional<QString> RunSaveCommand(QWidget* parent, FileDialogs& dialogs, FileDialogState& dialog,
                                      const QString& programDir, const SaveCommand& command,
                                      const std::function<void(const QString& path)>& save);

}  // namespace telso::exporting
