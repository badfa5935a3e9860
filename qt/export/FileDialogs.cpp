/*
 * Implements the open and save dialogs on Qt's own QFileDialog, together with the filter, ordering
 * and sizing rules they use. Both entry points go through QtFileDialogs::Run, which reads the
 * proposal from a FileDialogState, lists files through a proxy model and writes the accepted path
 * back. The dialog object lives for one run only, so its size and column widths are carried over
 * in the QtFileDialogs members.
 */
#include "qt/export/FileDialogs.h"

#include "core/shell/ProposedFiles.h"
#include "qt/export/ExportError.h"
#include "qt/export/Utf8String.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTreeView>

#include <algorithm>

namespace telso::exporting {
namespace {

// "Text|*.TXT;*GIF" gives "*.TXT;*GIF". A filter without a bar gives no patterns, and the list
// then shows folders only.
QString FilterPatterns(const QString& filter) {
  const qsizetype bar = filter.indexOf(QLatin1Char('|'));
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
    // The folder and name tests need a file system model; with another source, or none yet, no row
    // is hidden.
    if (model == nullptr) return true;
    const QModelIndex index = model->index(row, 0, parent);
    return model->isDir(index) || MatchesFilePatterns(model->fileName(index), patterns_);
  }

  // The proxy's own sorting would compare the shown texts, which mixes the
  // folders in among the files.
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
    const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Only the name column has the folders-first order; the size, kind and date columns keep the
    // proxy's default comparison. A descending sort reverses the order, so folders then come last.
    if (model == nullptr || left.column() != 0) return QSortFilterProxyModel::lessThan(left, right);
    return ListsBefore(model->isDir(left), model->fileName(left), model->isDir(right),
                       model->fileName(right));
  }

 private:
  QString patterns_;
};

// The four column widths below add up to 720, which leaves 140 of the 860 for the rest of the
// dialog.
constexpr QSize kReadableDialogSize(860, 540);
// Name, size, kind, date modified.
constexpr int kFirstColumnWidths[] = {320, 90, 180, 130};

// The save dialog asks before replacing in the words Save > Chart uses.
class PatternFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  // Answering No returns without calling the base class, so the dialog stays open for another
  // name. A folder is not asked about and goes straight to the base class.
  void accept() override {
    if (acceptMode() == AcceptSave) {
      const QStringList files = selectedFiles();
      if (!files.isEmpty()) {
        const QFileInfo chosen(files.constFirst());
        if (chosen.exists() && !chosen.isDir() &&
            !AskToReplace(this, windowTitle(), chosen.absoluteFilePath())) {
          return;
        }
      }
    }
    QFileDialog::accept();
  }
};

}  // namespace

void RequireProposedFolder(const QString& proposedPath) {
  if (const auto report = shell::MissingFolderReport(ToUtf8(proposedPath))) throw ExportError(*report);
}

void KeepNoSettings() {
  // The settings files go below the program's own file, where no folder
  // can be made: nothing is read, and writing fails before even an empty
  // file or its lock appears. (On Windows the native settings are the
  // registry, which this does not reach; the window there is another.)
  const QString nowhere = QCoreApplication::applicationFilePath() + QStringLiteral("/settings");
  // QSettings::setPath affects only settings objects created afterwards, so this has to run before
  // the object it is meant to redirect exists.
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, nowhere);
    QSettings::setPath(format, QSettings::SystemScope, nowhere);
  }
}

QSize FirstDialogSize(QSize available) {
  // Each side is limited separately: 1920 x 1080 gives 860 x 540, while 800 x 500 gives 720 x 450.
  return QSize(std::min(kReadableDialogSize.width(), available.width() * 9 / 10),
               std::min(kReadableDialogSize.height(), available.height() * 9 / 10));
}

bool AskToReplace(QWidget* parent, const QString& caption, const QString& path) {
  QMessageBox box(QMessageBox::Question, caption, kReplaceQuestion.arg(QDir::toNativeSeparators(path)),
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setTextFormat(Qt::PlainText);  // a file name is never markup
  box.setDefaultButton(QMessageBox::No);
  // Escape or closing the box counts as No, so only an explicit Yes replaces the file.
  return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtFileDialogs::Run(QWidget* parent, FileDialogState& state, bool save) {
  // Comes before the dialog is constructed, because QFileDialog already reads its stored settings
  // in its constructor.
  KeepNoSettings();
  PatternFileDialog dialog(parent, state.title);
  // The proxy model and the tree view used below exist only in Qt's own dialog, not in a native
  // one.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // PatternFileDialog::accept asks the question itself; without this option the user would be
  // asked twice.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(FilterDescription(state.filter));
  auto* proxy = new FilePatternProxy(FilterPatterns(state.filter), &dialog);
  dialog.setProxyModel(proxy);
  // Choosing a name filter makes the dialog put that filter's patterns on the file model, which
  // would hide files before the proxy sees them. They are therefore cleared now and again whenever
  // a filter is selected. The model is reached through the proxy, so the proxy has to be installed
  // first.
  auto allFiles = [proxy] {
    if (auto* model = qobject_cast<QFileSystemModel*>(proxy->sourceModel())) {
      model->setNameFilters({});
    }
  };
  allFiles();
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, allFiles);
  // An absolute proposed name overrides the initial folder: with "/a" as the folder and "/b/x.txt"
  // as the name, the dialog opens in "/b" and proposes "x.txt". A relative name leaves the initial
  // folder in force.
  if (!state.initialFolder.isEmpty()) dialog.setDirectory(state.initialFolder);
  if (state.fileName.isEmpty()) {
    dialog.selectFile(QString());
  } else {
    const QFileInfo proposed(state.fileName);
    if (proposed.isAbsolute()) dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.fileName());
  }

  // The view is found by the object name Qt gives it internally, so a null result is tolerated and
  // only the column widths are then lost.
  auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  // An empty size_ marks the first run of this object; later runs, open or save alike, restore
  // what the previous one left.
  if (size_.isEmpty()) {
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    dialog.resize(screen != nullptr ? FirstDialogSize(screen->availableGeometry().size())
                                    : kReadableDialogSize);
    if (files != nullptr) {
      for (int column = 0; column < static_cast<int>(std::size(kFirstColumnWidths)); ++column) {
        files->header()->resizeSection(column, kFirstColumnWidths[column]);
      }
    }
  } else {
    dialog.resize(size_);
    if (files != nullptr) files->header()->restoreState(columns_);
  }

  const int result = dialog.exec();
  // Size and columns are stored before the result is examined, so a cancelled dialog keeps them
  // too, while state.fileName changes only on acceptance.
  size_ = dialog.size();
  if (files != nullptr) columns_ = files->header()->saveState();
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  state.fileName = dialog.selectedFiles().constFirst();
  return state.fileName;
}

// Without a bar indexOf gives -1, and left(-1) returns the whole string, so such a filter is all
// description.
QString FilterDescription(const QString& filter) { return filter.left(filter.indexOf(QLatin1Char('|'))); }

bool MatchesFilePatterns(const QString& fileName, const QString& patterns) {
  const QString name = QFileInfo(fileName).fileName();
  for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // The converted expression is anchored at both ends, so the whole name has to match: "*GIF"
    // accepts "chart.gif" but not "chart.gif.bak".
    const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                                      QRegularExpression::CaseInsensitiveOption);
    if (wildcard.match(name).hasMatch()) return true;
  }
  return false;
}

bool ListsBefore(bool leftIsFolder, const QString& left, bool rightIsFolder, const QString& right) {
  if (leftIsFolder != rightIsFolder) return leftIsFolder;
  // Names that differ only in letter case compare as equal, so neither is placed before the other.
  return left.compare(right, Qt::CaseInsensitive) < 0;
}

std::optional<QString> QtFileDialogs::GetOpenFileName(QWidget* parent, FileDialogState& state) {
  return Run(parent, state, false);
}

std::optional<QString> QtFileDialogs::GetSaveFileName(QWidget* parent, FileDialogState& state) {
  return Run(parent, state, true);
}

}  // namespace telso::exporting
