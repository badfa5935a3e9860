#include "qt/app/TOverviewForm.h"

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
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include "core/analysis/FailureCause.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/ResultFolder.h"
#include "core/shell/OverviewTable.h"
#include "core/shell/WindowPlacement.h"
#include "core/text/Utf8Path.h"
#include "qt/app/OverviewModel.h"
#include "qt/app/TAboutBox.h"
#include "qt/export/FileSystemPath.h"
#include "qt/export/Utf8String.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>

namespace telso::app {

namespace {

const QString kCaption = exporting::FromUtf8(shell::kOverviewCaption);
constexpr int kRescanDelayMs = 150;
constexpr int kRedrawDelayMs = 50;
constexpr int kMeasuredRows = 100;
constexpr QSize kInitialSize(1200, 560);

// A table that also opens the current row on Enter and tells when its
// width changes.
class FileTable : public QTableView {
 public:
  using QTableView::QTableView;
  std::function<void()> onEnter;
  std::function<void()> onResize;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onEnter &&
        currentIndex().isValid()) {
      onEnter();
      return;
    }
    QTableView::keyPressEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QTableView::resizeEvent(event);
    if (onResize) onResize();
  }
};

}  // namespace

TOverviewForm::TOverviewForm(OverviewOptions options, QWidget* parent)
    : QWidget(parent, Qt::Window), options_(std::move(options)) {
  setObjectName(QStringLiteral("OverviewForm"));
  setWindowTitle(kCaption);
  setFont(DialogFont());
  CreateControls();
  resize(kInitialSize);

  watch_ = new OverviewWatch(this);
  connect(watch_, &OverviewWatch::folderChanged, this, [this] { ScheduleRescan(); });
  connect(watch_, &OverviewWatch::fileChanged, this, [this](const QString& file) {
    dirty_[file] = ++changeCount_;  // the path as it was added
    ScheduleRescan();
  });
  connect(watch_, &OverviewWatch::watchesAdded, this, [this] { ScheduleRescan(); });
  rescanTimer_ = new QTimer(this);
  rescanTimer_->setSingleShot(true);
  rescanTimer_->setInterval(kRescanDelayMs);
  connect(rescanTimer_, &QTimer::timeout, this, [this] { StartScan(); });
  showTimer_ = new QTimer(this);
  showTimer_->setSingleShot(true);
  showTimer_->setInterval(kRedrawDelayMs);
  connect(showTimer_, &QTimer::timeout, this, [this] { ArrangeBeside(); });
}

TOverviewForm::~TOverviewForm() {
  StopScan();
  StopArranging();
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
  table->onResize = [this] { StretchColumns(); };
  edFilter->installEventFilter(this);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  connect(tvFiles, &QTableView::doubleClicked, this, [this] { OpenCurrent(); });

  // A reset of the rows keeps the chosen file chosen and the view where it was.
  auto selected = std::make_shared<QString>();
  auto scrolled = std::make_shared<int>(0);
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this, selected, scrolled] {
    const QModelIndex current = tvFiles->currentIndex();
    *selected = current.isValid() ? model_->PathAt(current.row()) : QString();
    *scrolled = tvFiles->verticalScrollBar()->value();
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this, selected, scrolled] {
    tvFiles->clearSpans();
    for (int r = 0; r < model_->rowCount(); ++r) {
      if (model_->RowAt(r).failed) {
        tvFiles->setSpan(r, analysis::ovTag, 1, analysis::ovColumnCount - analysis::ovTag);
      }
    }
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
  lbCount->setText(model_->CountText());
}

QStringList TOverviewForm::OrderedFiles() const {
  QStringList files;
  for (int r = 0; r < model_->rowCount(); ++r) files.append(model_->PathAt(r));
  return files;
}

void TOverviewForm::SelectFile(const QString& file) {
  const int row = model_->RowOf(file);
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
    if ((enter || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
      if (row) {
        const QModelIndex index = model_->index(static_cast<int>(*row), analysis::ovFile);
        tvFiles->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tvFiles->scrollTo(index);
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
  int total = tvFiles->verticalScrollBar()->sizeHint().width();
  for (const int width : naturalWidths_) total += width;
  const int missing = total - tvFiles->viewport()->width();
  if (missing <= 0 || !isVisible()) return;
  const QRect screenArea = screen()->availableGeometry();
  const QRect frame = frameGeometry();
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
  if (naturalWidths_.size() != static_cast<std::size_t>(analysis::ovColumnCount)) return;
  int total = 0;
  for (const int width : naturalWidths_) total += width;
  const int spare = std::max(0, tvFiles->viewport()->width() - total);
  int textColumns = 0;
  for (int c = 0; c < analysis::ovColumnCount; ++c) textColumns += IsTextColumn(c) ? 1 : 0;
  int given = 0;
  int seen = 0;
  for (int c = 0; c < analysis::ovColumnCount; ++c) {
    int width = naturalWidths_[static_cast<std::size_t>(c)];
    if (IsTextColumn(c)) {
      ++seen;
      const int share = seen == textColumns ? spare - given : spare / textColumns;
      width += share;
      given += share;
    }
    header->resizeSection(c, width);
  }
}

void TOverviewForm::showEvent(QShowEvent* event) {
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
  if (rowsChanged_) ShowRows();  // an arrangement under way holds every row: it is shown when done
  watch_->Stop();
  watch_->Drop();
}

void TOverviewForm::ScheduleRescan() {
  rescanPending_ = true;
  rescanTimer_->start();
}

void TOverviewForm::StopScan() {
  if (scan_) {
    const std::lock_guard<std::mutex> lock(scan_->mutex);
    scan_->form = nullptr;
    scan_->cancelled.store(true);
  }
  scan_.reset();
  scanning_ = false;
  pbLoading->hide();
}

template <typename Apply>
void TOverviewForm::Post(ScanLink& link, Apply apply) {
  const std::lock_guard<std::mutex> lock(link.mutex);
  if (link.form == nullptr) return;
  QMetaObject::invokeMethod(
      link.form, [form = link.form, apply = std::move(apply)]() mutable { apply(form); },
      Qt::QueuedConnection);
}

void TOverviewForm::StartScan() {
  rescanPending_ = false;
  StopScan();
  ++generation_;
  scanning_ = true;
  read_ = 0;
  ScanInput input;
  // A failing file is read again every time: what made it fail (a lock, its
  // permissions) can change without changing the file.
  for (const auto& [path, read] : rows_) {
    if (!read.row->failed) input.known.emplace_hint(input.known.end(), path, read.stamp);
    input.shown.append(path);
  }
  input.dirty = dirty_;
  input.watched = watch_->Watched();
  scan_ = std::make_shared<ScanLink>();
  scan_->form = this;
  // A worker reads on after the window has let it go only until it next
  // looks at its link (a file being read is read to its end).
  try {
    std::thread(&TOverviewForm::Scan, scan_, options_, generation_, std::move(input)).detach();
  } catch (const std::system_error&) {
    StopScan();  // no thread to be had now: the rows stay as they are
  }
}

// On the worker thread: lists the folder, then reads every file that is new
// or changed, handing each row to the window's thread as it is done.
// It touches nothing of the window but through Post.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the worker keeps its own copies
void TOverviewForm::Scan(const std::shared_ptr<ScanLink>& link, OverviewOptions options,
                         std::uint64_t generation, const ScanInput& input) {
  const bool done = ScanFolder(
      options, input, link->cancelled,
      [&](FolderListing listing) {
        Post(*link, [generation, listing = std::move(listing)](TOverviewForm* form) mutable {
          form->ApplyListing(generation, std::move(listing));
        });
      },
      [&](std::vector<ReadRow> rows) {
        Post(*link, [generation, rows = std::move(rows)](TOverviewForm* form) mutable {
          form->ApplyRows(generation, std::move(rows));
        });
      });
  if (done) Post(*link, [generation](TOverviewForm* form) { form->FinishScan(generation); });
}

void TOverviewForm::ApplyListing(std::uint64_t generation, FolderListing listing) {
  if (generation != generation_) return;
  bool removed = false;
  for (const QString& path : listing.gone) removed = rows_.erase(path) > 0 || removed;
  rowsChanged_ = rowsChanged_ || removed;
  // The watchers are those of the scan's start: hiding the window, which
  // drops them, ends the scan.
  watch_->Remove(listing.drop);
  watch_->Add(std::move(listing.watch));
  pbLoading->setRange(0, listing.toRead);
  pbLoading->setValue(0);
  pbLoading->setVisible(listing.toRead > 0);
  if (removed) ArrangeBeside();
}

void TOverviewForm::ApplyRows(std::uint64_t generation, std::vector<ReadRow> rows) {
  if (generation != generation_) return;
  for (ReadRow& read : rows) {
    const QString path = exporting::FromFileSystemPath(read.row->path);
    const auto change = dirty_.find(path);
    if (change != dirty_.end() && change->second == read.change) dirty_.erase(change);
    rows_[path] = std::move(read);
  }
  rowsChanged_ = true;
  read_ += static_cast<int>(rows.size());
  pbLoading->setValue(read_);
  if (!showTimer_->isActive()) showTimer_->start();
}

void TOverviewForm::FinishScan(std::uint64_t generation) {
  if (generation != generation_) return;
  StopScan();
  finishPending_ = true;
  ArrangeBeside();
}

void TOverviewForm::Finished() {
  finishPending_ = false;
  if (!loadedOnce_) {
    tvFiles->resizeColumnsToContents();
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

// Sorting and filtering thousands of rows would hold up the window: they
// are arranged on a thread of their own, from a copy, and shown when done.
// Rows that arrive meanwhile are arranged next.
void TOverviewForm::ArrangeBeside() {
  showTimer_->stop();
  if (arrange_) {
    arrangeAgain_ = true;
    return;
  }
  std::vector<std::shared_ptr<const analysis::OverviewRow>> shared;
  shared.reserve(rows_.size());
  for (const auto& [path, read] : rows_) shared.push_back(read.row);
  rowsChanged_ = false;
  arrange_ = std::make_shared<ScanLink>();
  arrange_->form = this;
  try {
    std::thread([link = arrange_, shared = std::move(shared), order = model_->Order(),
                 separator = model_->Separator()]() mutable {
      std::vector<analysis::OverviewRow> rows;
      rows.reserve(shared.size());
      for (const auto& row : shared) rows.push_back(*row);
      shared.clear();
      std::vector<std::size_t> shown = shell::ArrangeRows(rows, order, separator);
      Post(*link, [rows = std::move(rows), shown = std::move(shown), order](TOverviewForm* form) mutable {
        form->ApplyArranged(std::move(rows), std::move(shown), order);
      });
    }).detach();
  } catch (const std::system_error&) {
    ShowRows();
  }
}

void TOverviewForm::ApplyArranged(std::vector<analysis::OverviewRow> rows, std::vector<std::size_t> shown,
                                  const analysis::OverviewOrder& order) {
  StopArranging();
  const analysis::OverviewOrder& now = model_->Order();
  if (now.column == order.column && now.ascending == order.ascending && now.filter == order.filter) {
    std::vector<analysis::OverviewRow> old = model_->SetArranged(std::move(rows), std::move(shown));
    try {
      std::thread([old = std::move(old)] {}).detach();  // freeing them takes a while too
    } catch (const std::system_error&) {
    }
  } else {
    model_->SetRows(std::move(rows));  // the order changed in between
  }
  if (arrangeAgain_) {
    arrangeAgain_ = false;
    if (!showTimer_->isActive()) showTimer_->start();
  }
  if (finishPending_) Finished();
}

void TOverviewForm::StopArranging() {
  if (arrange_) {
    const std::lock_guard<std::mutex> lock(arrange_->mutex);
    arrange_->form = nullptr;
  }
  arrange_.reset();
}

// Shows the rows as they stand now, at once.
void TOverviewForm::ShowRows() {
  showTimer_->stop();
  StopArranging();
  arrangeAgain_ = false;
  rowsChanged_ = false;
  std::vector<analysis::OverviewRow> rows;
  rows.reserve(rows_.size());
  for (const auto& [path, read] : rows_) rows.push_back(*read.row);
  model_->SetRows(std::move(rows));
  if (finishPending_) Finished();
}

}  // namespace telso::app
