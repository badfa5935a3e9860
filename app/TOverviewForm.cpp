/*
 * Shows the result files under a data folder as a table and follows changes on disk while the
 * window is shown. StartScan gives a worker thread copies of what is already known; the worker
 * lists the folder, reads new or changed files and queues ApplyListing, ApplyRows and FinishScan
 * to the window's thread. Only that thread touches rows_, dirty_ and the widgets, so they need no
 * lock, and generation_ lets it drop messages from a superseded scan. File system watches lead to
 * ScheduleRescan and so to the next scan, while ShowRows passes the rows to OverviewModel for
 * sorting and filtering.
 */
#include "app/TOverviewForm.h"

#include "analysis/FailureCause.h"
#include "analysis/ResultFile.h"
#include "analysis/ResultFolder.h"
#include "app/TAboutBox.h"
#include "export/FileSystemPath.h"
#include "export/Utf8String.h"
#include "platform/text/Utf8Path.h"
#include "shell/OverviewTable.h"
#include "shell/WindowPlacement.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace telso::app {

namespace fs = std::filesystem;

namespace {

const QString kCaption = exporting::FromUtf8(shell::kOverviewCaption);
const QColor kErrorColour(255, 0, 0);  // clRed, as the chart marks a wrong answer
constexpr int kRescanDelayMs = 150;
constexpr int kRedrawDelayMs = 50;
// The header measures at most this many rows when it fits a column to its contents, so a longer
// text further down can still be cut short.
constexpr int kMeasuredRows = 100;
constexpr qsizetype kWatchPiece = 200;
constexpr std::chrono::milliseconds kBatchInterval(20);
constexpr QSize kInitialSize(1200, 560);

// Every folder under `folder` (itself included), without following links.
QStringList FoldersUnder(const fs::path& folder) {
  QStringList folders;
  std::error_code ec;
  // A missing folder gives an empty list, not an error; a walk that fails later returns the
  // folders found up to then.
  if (!fs::is_directory(folder, ec)) return folders;
  folders.append(exporting::FromFileSystemPath(folder));
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError) && !it->is_symlink(typeError))
      folders.append(exporting::FromFileSystemPath(it->path()));
  }
  return folders;
}

// A table that also opens the current row on Enter and tells when its
// width changes.
class FileTable : public QTableView {
 public:
  using QTableView::QTableView;
  std::function<void()> onEnter;
  std::function<void()> onResize;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Enter is taken only when there is a row to open and a handler to open it; otherwise the
    // table's own key handling gets it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter &&
        currentIndex().isValid()) {
      onEnter();
      return;
    }
    QTableView::keyPressEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    // The base class goes first, so that onResize, which reads the viewport's width, sees the
    // table already laid out.
    QTableView::resizeEvent(event);
    if (onResize) onResize();
  }
};

bool IsTextColumn(int column) { return !analysis::IsNumericColumn(column); }

}  // namespace

// The rows as the table shows them: the overview table (shell/OverviewTable.h)
// arranged by the header's sorting and the filter text.
class OverviewModel : public QAbstractTableModel {
 public:
  OverviewModel(char decimalSeparator, QObject* parent)
      : QAbstractTableModel(parent), table_(decimalSeparator) {}

  // Rows are replaced through a full reset, as sorting and filtering can move or hide any of them.
  // The form also relies on the two reset signals to save and restore the selection and to rebuild
  // the spans, so a change to table_ outside such a pair would leave the view out of step.
  void SetRows(std::vector<analysis::OverviewRow> rows) {
    beginResetModel();
    table_.SetRows(std::move(rows));
    endResetModel();
  }
  void SetFilter(const QString& filter) {
    beginResetModel();
    table_.SetFilter(exporting::ToUtf8(filter));
    endResetModel();
  }
  const analysis::OverviewRow& RowAt(int row) const { return table_.ShownRow(static_cast<std::size_t>(row)); }
  QString PathAt(int row) const { return exporting::FromFileSystemPath(RowAt(row).path); }
  // Searches the shown rows only, so a file hidden by the filter gives -1. The result holds until
  // the next reset, which is why the form remembers files by path and not by row.
  int RowOf(const QString& path) const {
    for (int r = 0; r < rowCount(); ++r) {
      if (PathAt(r) == path) return r;
    }
    return -1;
  }
  int AllRows() const { return static_cast<int>(table_.AllCount()); }
  QString CountText() const { return exporting::FromUtf8(table_.CountText()); }

  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(table_.ShownCount());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : analysis::ovColumnCount;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const analysis::OverviewRow& row = RowAt(index.row());
    switch (role) {
      case Qt::DisplayRole:
        return exporting::FromUtf8(table_.CellText(static_cast<std::size_t>(index.row()), index.column()));
      // The whole text of a cell that may be cut short in the middle.
      case Qt::ToolTipRole:
        // On a failed row the form merges the cells from the tag column on, so each of them
        // answers with the error message, while the file column keeps its own text.
        if (row.failed && index.column() != analysis::ovFile) return exporting::FromUtf8(row.message);
        if (!IsTextColumn(index.column())) return {};
        return exporting::FromUtf8(table_.CellText(static_cast<std::size_t>(index.row()), index.column()));
      case Qt::ForegroundRole: return row.failed ? QVariant(kErrorColour) : QVariant();
      case Qt::TextAlignmentRole:
        return analysis::IsNumericColumn(index.column()) && !row.failed
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
      default: return {};
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= analysis::ovColumnCount) {
      return QAbstractTableModel::headerData(section, orientation, role);
    }
    // A column clicked for the first time sorts upwards.
    if (role == Qt::InitialSortOrderRole) return static_cast<int>(Qt::AscendingOrder);
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    return exporting::FromUtf8(shell::OverviewColumnTitle(section));
  }
  void sort(int column, Qt::SortOrder order) override {
    beginResetModel();
    table_.SortBy(column, order == Qt::AscendingOrder);
    endResetModel();
  }

 private:
  shell::OverviewTable table_;
};

TOverviewForm::TOverviewForm(OverviewOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window), options_(std::move(options)) {
  setObjectName(QStringLiteral("OverviewForm"));
  setWindowTitle(kCaption);
  setFont(DialogFont());
  // The controls come before the watcher and the timers, whose handlers use the model and the
  // progress bar. None of those handlers can run until control is back in the event loop.
  CreateControls();
  resize(kInitialSize);

  CreateWatcher();
  rescanTimer_ = new QTimer(this);
  rescanTimer_->setSingleShot(true);
  rescanTimer_->setInterval(kRescanDelayMs);
  connect(rescanTimer_, &QTimer::timeout, this, [this] { StartScan(); });
  watchTimer_ = new QTimer(this);
  // A zero interval fires again as soon as the waiting events are handled, which lets WatchSome
  // work through its queue without blocking the window.
  watchTimer_->setInterval(0);
  connect(watchTimer_, &QTimer::timeout, this, [this] { WatchSome(); });
  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  showTimer_->setInterval(kRedrawDelayMs);
  connect(showTimer_, &QTimer::timeout, this, [this] { ShowRows(); });
}

// The worker uses this object's members, and destroying a thread that is still joinable ends the
// program, so it must be stopped and joined first.
TOverviewForm::~TOverviewForm() { StopScan(); }

// A new watcher drops every watch at once (removing thousands of watches
// one by one would hold up the window).
void TOverviewForm::CreateWatcher() {
  delete watcher_;
  // The queued paths were meant for the old watcher. The next listing fills the queue again,
  // because the new watcher starts with nothing watched.
  watchQueue_.clear();
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { ScheduleRescan(); });
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& file) {
    // Each notice gets a new number, so a later change to the same file can be told from the one a
    // running scan already knows about. ApplyRows compares these numbers before it forgets the
    // change.
    dirty_[file] = ++changeCount_;  // the path as it was added
    ScheduleRescan();
  });
}

void TOverviewForm::CreateControls() {
  auto* filterLabel = new QLabel(exporting::FromUtf8(shell::kOverviewFilterLabel), this);
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilter->setClearButtonEnabled(true);
  filterLabel->setBuddy(edFilter);
  pbLoading = new QProgressBar(this);
  pbLoading->setObjectName(QStringLiteral("pbLoading"));
  pbLoading->setFormat(QStringLiteral("%v из %m"));
  pbLoading->hide();
  lbCount = new QLabel(this);
  lbCount->setObjectName(QStringLiteral("lbCount"));

  auto* table = new FileTable(this);
  tvFiles = table;
  tvFiles->setObjectName(QStringLiteral("tvFiles"));
  model_ = new OverviewModel(options_.decimalSeparator, this);
  tvFiles->setModel(model_);
  tvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
  tvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvFiles->setWordWrap(false);
  // Names of one group differ at their ends: cut in the middle, they stay apart.
  tvFiles->setTextElideMode(Qt::ElideMiddle);
  tvFiles->verticalHeader()->hide();
  tvFiles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  tvFiles->verticalHeader()->setDefaultSectionSize(tvFiles->fontMetrics().height() + 6);
  tvFiles->horizontalHeader()->setSortIndicatorShown(true);
  tvFiles->horizontalHeader()->setHighlightSections(false);
  // Column widths from the first rows only: measuring thousands would stall the window.
  tvFiles->horizontalHeader()->setResizeContentsPrecision(kMeasuredRows);
  tvFiles->setSortingEnabled(true);
  tvFiles->sortByColumn(analysis::ovFile, Qt::AscendingOrder);
  table->onEnter = [this] { OpenCurrent(); };
  // Resizes that come before the first scan is finished do nothing, as StretchColumns has no
  // measured widths yet.
  table->onResize = [this] { StretchColumns(); };
  edFilter->installEventFilter(this);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  connect(tvFiles, &QTableView::doubleClicked, this, [this] { OpenCurrent(); });

  // A reset of the rows keeps the chosen file chosen and the view where it was.
  auto selected = std::make_shared<QString>();
  auto scrolled = std::make_shared<int>(0);
  // The view loses its current index in a reset, so the path and the scroll position are saved
  // before it and put back after it. Both handlers share the two values through the shared
  // pointers, which outlive this method.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this, selected, scrolled] {
    const QModelIndex current = tvFiles->currentIndex();
    *selected = current.isValid() ? model_->PathAt(current.row()) : QString();
    *scrolled = tvFiles->verticalScrollBar()->value();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this, selected, scrolled] {
    // Spans belong to row numbers and not to files, so after a reset the old ones could cover the
    // wrong rows. They are cleared and set anew for the failed rows.
    tvFiles->clearSpans();
    for (int r = 0; r < model_->rowCount(); ++r) {
      if (model_->RowAt(r).failed) {
        tvFiles->setSpan(r, analysis::ovTag, 1, analysis::ovColumnCount - analysis::ovTag);
      }
    }
    // The scroll position goes first: SelectFile then moves the view only if the chosen row would
    // be out of sight. A file that is gone or filtered out is simply not selected.
    tvFiles->verticalScrollBar()->setValue(*scrolled);
    if (!selected->isEmpty()) SelectFile(*selected);
    lbCount->setText(model_->CountText());
  });
  connect(edFilter, &QLineEdit::textChanged, this, [this](const QString& text) { model_->SetFilter(text); });

  btExport = new QPushButton(QStringLiteral("Сохранить CSV…"), this);
  btExport->setObjectName(QStringLiteral("btExport"));
  btExport->setToolTip(QStringLiteral("Таблица всех записей папки Data, как её печатает summary --csv"));
  btExport->setAutoDefault(false);
  connect(btExport, &QPushButton::clicked, this, &TOverviewForm::exportRequested);

  auto* top = new QHBoxLayout();
  top->addWidget(filterLabel);
  top->addWidget(edFilter, 1);
  top->addWidget(pbLoading);
  top->addWidget(lbCount);
  top->addWidget(btExport);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tvFiles, 1);
  // The sort above reset the model before the handler that fills this label was connected, so the
  // first count is set by hand.
  lbCount->setText(model_->CountText());
}

// Gives the paths as the user sees them, in the current sort order and without the rows the filter
// hides.
QStringList TOverviewForm::OrderedFiles() const {
  QStringList files;
  for (int r = 0; r < model_->rowCount(); ++r) files.append(model_->PathAt(r));
  return files;
}

void TOverviewForm::SelectFile(const QString& file) {
  const int row = model_->RowOf(file);
  // The file may be filtered out or no longer listed; the current selection then stays as it is.
  if (row < 0) return;
  const QModelIndex index = model_->index(row, analysis::ovFile);
  tvFiles->selectionModel()->setCurrentIndex(index,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  tvFiles->scrollTo(index);
}

void TOverviewForm::OpenCurrent() {
  const QModelIndex current = tvFiles->currentIndex();
  if (current.isValid()) emit openRequested(model_->PathAt(current.row()));
}

// In the filter box, Enter opens the current row (or the first shown) and
// Down goes on into the list.
bool TOverviewForm::eventFilter(QObject* watched, QEvent* event) {
  const auto* key = event->type() == QEvent::KeyPress ? dynamic_cast<const QKeyEvent*>(event) : nullptr;
  if (watched == edFilter && key != nullptr) {
    const QModelIndex current = tvFiles->currentIndex();
    const std::optional<std::size_t> row = shell::RowForEnter(
        current.isValid() ? std::optional<std::size_t>(static_cast<std::size_t>(current.row()))
                          : std::nullopt,
        static_cast<std::size_t>(model_->rowCount()));
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // With a modifier held, the key goes on to the filter box as usual. Without one it is used up
    // here even when there is no row to go to.
    if ((enter || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
      if (row) {
        const QModelIndex index = model_->index(static_cast<int>(*row), analysis::ovFile);
        tvFiles->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tvFiles->scrollTo(index);
        // Enter opens the row and leaves the focus in the filter box, so typing can go on; Down
        // moves the focus into the table.
        if (enter) {
          OpenCurrent();
        } else {
          tvFiles->setFocus();
        }
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// First read: the window grows to show every column, as far as its screen
// allows, staying whole on it.
void TOverviewForm::WidenToColumns() {
  // Room for the vertical scroll bar is counted even if it is not shown yet. With columns of 1400
  // in all, a bar of 16 and a viewport of 1180, 236 pixels are missing.
  int total = tvFiles->verticalScrollBar()->sizeHint().width();
  for (const int width : naturalWidths_) total += width;
  const int missing = total - tvFiles->viewport()->width();
  if (missing <= 0 || !isVisible()) return;
  const QRect screenArea = screen()->availableGeometry();
  const QRect frame = frameGeometry();
  // PlacedOver is given sizes with the window frame, while resize takes the size without it, so
  // the difference is taken off again below.
  const QSize frameExtra = frame.size() - size();
  const shell::ScreenRect placed =
      shell::PlacedOver({frame.x(), frame.y(), frame.width(), frame.height()},
                        {screenArea.x(), screenArea.y(), screenArea.width(), screenArea.height()},
                        frame.width() + missing, frame.height());
  resize(placed.width - frameExtra.width(), height());
  move(placed.x, placed.y);
}

// Once measured, the columns keep their widths; a wider table gives the
// room left over to the text columns, which are the ones cut short.
void TOverviewForm::StretchColumns() {
  QHeaderView* header = tvFiles->horizontalHeader();
  // The widths are there only after FinishScan has measured them; until then the columns are left
  // alone.
  if (naturalWidths_.size() != static_cast<std::size_t>(analysis::ovColumnCount)) return;
  int total = 0;
  for (const int width : naturalWidths_) total += width;
  // Always worked out from the measured widths and not from the current ones, so repeated resizes
  // do not add up. In a table that is too narrow the spare room is 0 and the columns keep their
  // measured widths.
  const int spare = std::max(0, tvFiles->viewport()->width() - total);
  int textColumns = 0;
  for (int c = 0; c < analysis::ovColumnCount; ++c) textColumns += IsTextColumn(c) ? 1 : 0;
  int given = 0;
  int seen = 0;
  for (int c = 0; c < analysis::ovColumnCount; ++c) {
    int width = naturalWidths_[static_cast<std::size_t>(c)];
    if (IsTextColumn(c)) {
      ++seen;
      // The last text column takes what the whole-number division leaves over: 100 spare pixels
      // over three text columns give 33, 33 and 34.
      const int share = seen == textColumns ? spare - given : spare / textColumns;
      width += share;
      given += share;
    }
    header->resizeSection(c, width);
  }
}

void TOverviewForm::showEvent(QShowEvent* event) {
  // Placed once only, so a window the user has moved comes back where it was left.
  if (!placed_ && parentWidget() != nullptr) {
    // First shown: over the middle of the main window, whole on its screen.
    const QRect screen = parentWidget()->screen()->availableGeometry();
    const QRect over = parentWidget()->frameGeometry();
    const QSize frameExtra = frameGeometry().size() - size();
    const shell::ScreenRect placed =
        shell::PlacedOver({over.x(), over.y(), over.width(), over.height()},
                          {screen.x(), screen.y(), screen.width(), screen.height()},
                          width() + frameExtra.width(), height() + frameExtra.height());
    resize(placed.width - frameExtra.width(), placed.height - frameExtra.height());
    move(placed.x, placed.y);
    placed_ = true;
  }
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. The scan and the watches were not stopped for those, so no new scan is needed.
  if (!event->spontaneous()) StartScan();
}

void TOverviewForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (event->spontaneous()) return;
  // A hidden overview keeps its rows and order as they were and stops
  // following the folder until it is shown again.
  rescanTimer_->stop();
  rescanPending_ = false;
  StopScan();
  // Rows that arrived since the last redraw are put into the table now, as the worker is stopped.
  ShowRows();
  watchTimer_->stop();
  watchesAdded_ = false;
  CreateWatcher();
}

void TOverviewForm::ScheduleRescan() {
  rescanPending_ = true;
  // Starting a running timer sets it back to the beginning, so a burst of changes leads to one
  // scan, 150 ms after the last of them.
  rescanTimer_->start();
}

void TOverviewForm::StopScan() {
  // The flag must be set before the join, or the window would wait for the whole scan. The worker
  // looks at it between files, so the join still waits for the file in hand. With no scan running,
  // both steps are skipped and the call does no harm.
  if (cancelled_) cancelled_->store(true);
  if (worker_.joinable()) worker_.join();
  cancelled_.reset();
  scanning_ = false;
  pbLoading->hide();
}

void TOverviewForm::StartScan() {
  rescanPending_ = false;
  StopScan();
  // Messages the old worker queued before it was joined can still arrive. Raising the number after
  // StopScan makes them stale, so the Apply methods and FinishScan ignore them.
  ++generation_;
  scanning_ = true;
  read_ = 0;
  std::map<QString, Stamp> known;
  // A failing file is read again every time: what made it fail (a lock, its
  // permissions) can change without changing the file.
  for (const auto& [path, read] : rows_) {
    if (!read.row.failed) known[path] = read.stamp;
  }
  cancelled_ = std::make_shared<std::atomic<bool>>(false);
  // The thread gets its own copies of the flag pointer, the known stamps and dirty_, so the window
  // can go on changing its maps during the scan. Changes noted after this point are not in the
  // copy and stay in dirty_ for a later scan.
  worker_ = std::thread(&TOverviewForm::Scan, this, cancelled_, generation_, std::move(known), dirty_);
}

// On the worker thread: lists the folder, then reads every file that is new
// or changed, handing each row to the window's thread as it is done.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the worker keeps its own reference
void TOverviewForm::Scan(std::shared_ptr<std::atomic<bool>> cancelled, std::uint64_t generation,
                         std::map<QString, Stamp> known, std::map<QString, std::uint64_t> dirty) {
  // options_ is read here without a lock, so it must not change while a worker runs.
  const fs::path folder = exporting::FileSystemPath(options_.dataFolder);
  const QStringList folders = FoldersUnder(folder);
  const std::vector<analysis::FoundFile> found = analysis::FindResultFiles(folder);

  struct Pending {
    // Points into found, which must therefore stay unchanged until the last pending file is read.
    const analysis::FoundFile* file;
    Stamp stamp;
    std::uint64_t change;
  };
  QStringList files;
  std::vector<Pending> pending;
  for (const analysis::FoundFile& file : found) {
    const QString key = exporting::FromFileSystemPath(file.path);
    files.append(key);
    Stamp stamp;
    std::error_code ec;
    stamp.size = fs::file_size(file.path, ec);
    // A file whose size or time cannot be read gets 0 for it and stays in the list; if it has to
    // be read, that attempt brings out the real error.
    if (ec) stamp.size = 0;
    const auto modified = fs::last_write_time(file.path, ec);
    stamp.modified = ec ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count());
    const auto knownStamp = known.find(key);
    const auto change = dirty.find(key);
    // Reads a file that is new, failed last time, has another size or time, or was reported by the
    // watcher. The last case matters when a file is rewritten with the same size within one tick
    // of the file time. An entry with an error, such as an unreadable folder, goes in too, so that
    // it becomes a failed row.
    if (file.error || knownStamp == known.end() || !(knownStamp->second == stamp) || change != dirty.end()) {
      pending.push_back({&file, stamp, change == dirty.end() ? 0 : change->second});
    }
  }
  const int toRead = static_cast<int>(pending.size());
  // Queued calls to one object run in the order they were posted, so the listing is applied before
  // the first rows, and FinishScan comes last.
  QMetaObject::invokeMethod(
      this, [this, generation, files, folders, toRead] { ApplyListing(generation, files, folders, toRead); },
      Qt::QueuedConnection);

  // Rows go over in batches, so that a folder of thousands of files does
  // not flood the window's thread with one event per file.
  std::vector<ReadRow> batch;
  auto lastSent = std::chrono::steady_clock::now();
  const auto send = [&] {
    if (batch.empty()) return;
    QMetaObject::invokeMethod(
        this,
        [this, generation, rows = std::move(batch)]() mutable { ApplyRows(generation, std::move(rows)); },
        Qt::QueuedConnection);
    // A moved-from vector has no promised contents, so it is cleared before it is filled again.
    batch.clear();
    lastSent = std::chrono::steady_clock::now();
  };
  for (const Pending& item : pending) {
    if (cancelled->load()) return;
    const fs::path& path = item.file->path;
    // Shows the path from the data folder on, so a/x.txt for Data/a/x.txt. For the data folder
    // itself that gives a lone dot, and between unrelated paths nothing, so the full path is used
    // instead.
    std::string shown = text::Utf8FromPath(path.lexically_relative(folder));
    if (shown.empty() || shown == ".") shown = text::Utf8FromPath(path);
    ReadRow read;
    read.stamp = item.stamp;
    read.change = item.change;
    try {
      // Errors from the listing take the same way as errors from reading, so both end as a failed
      // row and the scan goes on with the next file.
      if (item.file->error) throw std::runtime_error(*item.file->error);
      std::string plain;
      read.row = analysis::MakeOverviewRow(
          path, shown, analysis::ReadResultFile(path, options_.dataKey, options_.decimalSeparator, plain));
    } catch (const std::exception& e) {
      const analysis::ShownError error = analysis::ShowError(e);
      read.row = analysis::MakeFailedOverviewRow(path, shown, error.message, error.cause);
    }
    batch.push_back(std::move(read));
    // The time is checked only after a file is done, so a slow file travels alone and quick ones
    // travel together. The send after the loop takes the rest.
    if (std::chrono::steady_clock::now() - lastSent >= kBatchInterval) send();
  }
  send();
  QMetaObject::invokeMethod(
      this, [this, generation] { FinishScan(generation); }, Qt::QueuedConnection);
}

void TOverviewForm::ApplyListing(std::uint64_t generation, const QStringList& files,
                                 const QStringList& folders, int toRead) {
  if (generation != generation_) return;
  // Rows of files that are no longer listed are dropped here, since the worker sends only rows it
  // has read and says nothing more about the others.
  const QSet<QString> present(files.begin(), files.end());
  bool removed = false;
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (present.contains(it->first)) {
      ++it;
    } else {
      it = rows_.erase(it);
      removed = true;
    }
  }
  Watch(folders + files);
  pbLoading->setRange(0, toRead);
  pbLoading->setValue(0);
  pbLoading->setVisible(toRead > 0);
  if (removed) ShowRows();
}

void TOverviewForm::ApplyRows(std::uint64_t generation, std::vector<ReadRow> rows) {
  if (generation != generation_) return;
  for (ReadRow& read : rows) {
    // The path must be taken before the row is moved into the map below.
    const QString path = exporting::FromFileSystemPath(read.row.path);
    const auto change = dirty_.find(path);
    // The change is forgotten only if this read knew of it. If the scan began with change 7 and
    // the file changed again during the read, dirty_ holds 8, the entry stays and the next scan
    // reads the file once more.
    if (change != dirty_.end() && change->second == read.change) dirty_.erase(change);
    rows_[path] = std::move(read);
  }
  read_ += static_cast<int>(rows.size());
  pbLoading->setValue(read_);
  // Unlike the rescan timer, this one is not started again while it runs. A steady stream of
  // batches would otherwise keep putting the redraw off; this way it comes about every 50 ms.
  if (!showTimer_->isActive()) showTimer_->start();
}

void TOverviewForm::FinishScan(std::uint64_t generation) {
  if (generation != generation_) return;
  const bool first = !loadedOnce_;
  // This message is the last thing the worker posts, so the join hardly waits.
  StopScan();
  // Must come before the measuring below, which would otherwise miss rows still waiting for the
  // redraw timer.
  ShowRows();
  if (first) {
    tvFiles->resizeColumnsToContents();
    // The widths are saved before StretchColumns changes them, as it takes them as its base from
    // then on. If the first scan is cut off, loadedOnce_ stays false and the next finished scan
    // does the measuring.
    naturalWidths_.clear();
    for (int c = 0; c < analysis::ovColumnCount; ++c) {
      naturalWidths_.push_back(tvFiles->horizontalHeader()->sectionSize(c));
    }
    WidenToColumns();
    StretchColumns();
    loadedOnce_ = true;
  }
  if (!Loading()) emit loaded();
}

void TOverviewForm::ShowRows() {
  // All rows are handed over here, so a redraw still waiting would only repeat the work.
  showTimer_->stop();
  std::vector<analysis::OverviewRow> rows;
  rows.reserve(rows_.size());
  for (const auto& [path, read] : rows_) rows.push_back(read.row);
  model_->SetRows(std::move(rows));
}

void TOverviewForm::Watch(const QStringList& paths) {
  QStringList wanted = paths;
  // The folder that holds Data, so that a Data folder made later is seen.
  const fs::path parent = exporting::FileSystemPath(options_.dataFolder).parent_path();
  if (!parent.empty()) wanted.prepend(exporting::FromFileSystemPath(parent));
  const QSet<QString> want(wanted.begin(), wanted.end());
  QStringList drop;
  // Watches that are still wanted are left in place, and only the difference is removed or queued.
  // A repeated listing of an unchanged folder therefore costs little and adds no new watches.
  for (const QString& path : watcher_->files() + watcher_->directories()) {
    if (!want.contains(path)) drop.append(path);
  }
  if (!drop.isEmpty()) watcher_->removePaths(drop);
  const QStringList have = watcher_->files() + watcher_->directories();
  const QSet<QString> existing(have.begin(), have.end());
  // Folders first: they tell of files that appear or go.
  watchQueue_.clear();
  for (const QString& path : wanted) {
    if (!existing.contains(path)) watchQueue_.append(path);
  }
  if (!watchQueue_.isEmpty()) watchTimer_->start();
}

// Adding a watch costs the window's thread some microseconds; thousands of
// files are added a piece at a time, between the window's other events.
// A file that appeared or changed after the folder was listed but before
// its watch was in place would go unseen, so once new watches are in, the
// folder is listed once more (which reads only what changed).
void TOverviewForm::WatchSome() {
  const QStringList piece = watchQueue_.mid(0, kWatchPiece);
  watchQueue_.remove(0, piece.size());
  // addPaths returns the paths it could not watch, so a shorter list means that at least one was
  // added. Paths that fail each time do not count, or they would bring on one rescan after
  // another.
  if (!piece.isEmpty() && watcher_->addPaths(piece).size() < piece.size()) watchesAdded_ = true;
  // The timer keeps firing until the queue is empty: 450 paths go in as 200, 200 and 50, and only
  // the last round goes on to ask for the rescan.
  if (!watchQueue_.isEmpty()) return;
  watchTimer_->stop();
  if (watchesAdded_) {
    watchesAdded_ = false;
    ScheduleRescan();
  }
}

}  // namespace telso::app
