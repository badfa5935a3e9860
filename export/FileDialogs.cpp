/*
 * Runs Qt's own file dialog with a list filtered by patterns. Both public methods go through one
 * routine, which splits the filter into description and patterns, puts a proxy over the dialog's
 * file model, and carries the chosen path back in the caller's state. The proxy asks two free
 * functions which names to accept and how to order them, so those rules work without a dialog.
 */
#include "export/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace telso::exporting {
namespace {

QString FilterPatterns(const QString& filter) {
  const qsizetype bar = filter.indexOf(QLatin1Char('|'));
  // Without a bar the patterns are empty, so the dialog lists folders but no files.
  return bar < 0 ? QString() : filter.mid(bar + 1);
}

// Lists folders and the files the patterns accept; the dialog's own name
// filter is switched off, as it would read the description's patterns.
class FilePatternProxy : public QSortFilterProxyModel {
 public:
  FilePatternProxy(QString patterns, QObject* parent)
      : QSortFilterProxyModel(parent), patterns_(std::move(patterns)) {}

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (model == nullptr) return true;
    const QModelIndex index = model->index(row, 0, parent);
    // Folders pass whatever their name, so the user can still walk into them.
    return model->isDir(index) || MatchesFilePatterns(model->fileName(index), patterns_);
  }

  // The proxy's own sorting would compare the shown texts, which mixes the
  // folders in among the files.
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (model == nullptr || left.column() != 0) return QSortFilterProxyModel::lessThan(left, right);
    return ListsBefore(model->isDir(left), model->fileName(left), model->isDir(right),
                       model->fileName(right));
  }

 private:
  QString patterns_;
};

std::optional<QString> RunDialog(QWidget* parent, FileDialogState& state,
                                 QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, state.title);
  // Qt's native dialogs ignore a proxy model, so the filtering needs this option.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(FilterDescription(state.filter));
  auto* proxy = new FilePatternProxy(FilterPatterns(state.filter), &dialog);
  dialog.setProxyModel(proxy);
  auto allFiles = [proxy] {
    if (auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel())) {
      model->setNameFilters({});
    }
  };
  // Must follow setProxyModel, which gives the proxy its source model; the connection below
  // repeats it because choosing a filter sets the name filters again.
  allFiles();
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, allFiles);
  if (!state.initialFolder.isEmpty()) dialog.setDirectory(state.initialFolder);
  if (state.fileName.isEmpty()) {
    dialog.selectFile(QString());
  } else {
    const QFileInfo proposed(state.fileName);
    // An absolute proposal overrides the initial folder.
    if (proposed.isAbsolute()) dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  // A later run with this state opens in the chosen file's folder. Cancelling leaves the name
  // untouched.
  state.fileName = dialog.selectedFiles().constFirst();
  return state.fileName;
}

}  // namespace

QString FilterDescription(const QString& filter) {
  // left(-1) returns the whole text, so a filter without a bar is all description.
  return filter.left(filter.indexOf(QLatin1Char('|')));
}

bool MatchesFilePatterns(const QString& fileName, const QString& patterns) {
  const QString name = QFileInfo(fileName).fileName();
  for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // The expression is anchored to the whole name: "*CRY" accepts "a.cry" but not "a.cry.bak".
    const QRegularExpression wildcard(
        QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
        QRegularExpression::CaseInsensitiveOption);
    if (wildcard.match(name).hasMatch()) return true;
  }
  return false;
}

bool ListsBefore(bool leftIsFolder, const QString& left, bool rightIsFolder,
                 const QString& right) {
  if (leftIsFolder != rightIsFolder) return leftIsFolder;
  // Strictly less, as sorting requires: of two names differing only in case, neither comes before
  // the other.
  return left.compare(right, Qt::CaseInsensitive) < 0;
}

std::optional<QString> QtFileDialogs::GetOpenFileName(QWidget* parent, FileDialogState& state) {
  return RunDialog(parent, state, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogs::GetSaveFileName(QWidget* parent, FileDialogState& state) {
  return RunDialog(parent, state, QFileDialog::AcceptSave);
}

}  // namespace telso::exporting
