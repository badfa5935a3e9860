// The file dialogs of the commands, behind an interface so that tests can
// answer them.
//
// A filter is kept in the platform's own form "Description|Patterns": the
// description is what the dialog shows, the patterns (";"-separated
// wildcards, compared without regard to letter case with the file name
// only) decide which files it lists. A pattern need not contain a dot:
// "*CRY" lists every name ending in those three letters.
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace telso::exporting {

// What a dialog shows and keeps between runs.
struct FileDialogState {
  QString title;
  QString initialFolder;  // empty: the dialog's own choice
  QString fileName;       // proposed name; after acceptance the chosen full path
  QString filter;         // "Description|Patterns"
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen full path, or nothing when the user cancels. The open dialog
  // does not require the file to exist; the save dialog asks before an
  // existing file is replaced. Both store the chosen path in state.fileName.
  virtual std::optional<QString> GetOpenFileName(QWidget* parent, FileDialogState& state) = 0;
  virtual std::optional<QString> GetSaveFileName(QWidget* parent, FileDialogState& state) = 0;
};

// The question before a file is replaced, the same wherever it is asked
// (the save dialog, and Save > Chart for a name it extended).
inline const QString kReplaceQuestion = QStringLiteral("Файл %1 уже существует.\nЗаменить его?");
// Asks kReplaceQuestion about path (native separators) in a Yes/No box over
// parent with the caption given, No by default. Returns whether to replace.
bool AskToReplace(QWidget* parent, const QString& caption, const QString& path);

// The dialogs the user sees: Qt's own widgets, which can filter by patterns
// that Qt's filter syntax cannot express (a desktop portal's filters know
// neither patterns without a dot nor letter case). They open at a size
// where the file list's columns are readable and keep the size and the
// column widths the user gives them for the rest of the session.
class QtFileDialogs : public FileDialogs {
 public:
  std::optional<QString> GetOpenFileName(QWidget* parent, FileDialogState& state) override;
  std::optional<QString> GetSaveFileName(QWidget* parent, FileDialogState& state) override;

 private:
  std::optional<QString> Run(QWidget* parent, FileDialogState& state, bool save);
  QSize size_;          // empty until a dialog has been shown
  QByteArray columns_;  // the file list's header state
};

// The size a dialog first opens at on a screen with the given available
// size: large enough for readable columns, never beyond 90 % of the screen.
QSize FirstDialogSize(QSize available);

// Throws ExportError "Cannot create file <proposedPath>" when the folder of
// the proposed name is missing: a save never lands in another folder.
void RequireProposedFolder(const QString& proposedPath);

// Makes Qt keep nothing between runs: its file dialog would otherwise store
// its last folder, history and sizes in the user's settings and start the
// next run's dialogs there. Every QSettings of the program then reads and
// writes nothing. Needs the application object; the Qt dialogs call it.
void KeepNoSettings();

// The description part of a "Description|Patterns" filter.
QString FilterDescription(const QString& filter);
// Whether a file name (a path is reduced to its name) matches one of the
// ";"-separated wildcard patterns, in any letter case.
bool MatchesFilePatterns(const QString& fileName, const QString& patterns);
// The order of the dialogs' file list by name: folders before files, then
// names without regard to letter case.
bool ListsBefore(bool leftIsFolder, const QString& left, bool rightIsFolder, const QString& right);

}  // namespace telso::exporting
