// The file dialogs of the commands, behind an interface so that tests can
// answer them.
//
// A filter is kept in the platform's own form "Description|Patterns": the
// description is what the dialog shows, the patterns (";"-separated
// wildcards, compared without regard to letter case with the file name
// only) decide which files it lists. A pattern need not contain a dot:
// "*CRY" lists every name ending in those three letters.
#pragma once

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

// The dialogs the user sees (Qt's own widgets, which can filter by patterns
// that Qt's filter syntax cannot express).
class QtFileDialogs : public FileDialogs {
 public:
  std::optional<QString> GetOpenFileName(QWidget* parent, FileDialogState& state) override;
  std::optional<QString> GetSaveFileName(QWidget* parent, FileDialogState& state) override;
};

// The description part of a "Description|Patterns" filter.
QString FilterDescription(const QString& filter);
// Whether a file name (a path is reduced to its name) matches one of the
// ";"-separated wildcard patterns, in any letter case.
bool MatchesFilePatterns(const QString& fileName, const QString& patterns);
// The order of the dialogs' file list by name: folders before files, then
// names without regard to letter case.
bool ListsBefore(bool leftIsFolder, const QString& left, bool rightIsFolder,
                 const QString& right);

}  // namespace telso::exporting
