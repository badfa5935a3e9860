// The overview window «Обзор данных»: every result file under the Data
// folder (subfolders included) in one table with the record's tag, subject,
// examination line, mean, standard deviation, number of wrong answers and
// the five times; a file that fails shows its message in the error colour.
//
// The files are read on a worker thread and their rows applied here on the
// window's thread, so the window stays usable while a large folder loads; a
// progress bar shows how far it is; while they arrive, the rows are sorted and
// filtered for showing on a thread of their own too. The window never waits
// for a worker: one that is no longer wanted is told to stop and left to end
// by itself. While the window is shown, a watcher
// re-reads the folder when files appear, change or go, reading again only
// the files that changed. Clicking a column header sorts by it (numbers as
// numbers), the filter box keeps the rows that contain its text.
//
// Long texts are cut in the middle, their whole text the cell's tooltip;
// numbers show two decimals. Enter in the filter box opens the current (or
// first) row, Down goes on into the list; Escape closes the window. Wider
// than its columns, the table gives the room to the text columns.
//
// A double click or Enter on a row asks for that file to be opened
// (openRequested); the window itself never touches the main window. The
// rows' current order (sorted and filtered) is kept while the window is
// hidden, for stepping through the files from the main window.
#pragma once

#include "core/analysis/Overview.h"
#include "qt/app/OverviewScan.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace telso::app {

class OverviewModel;

class TOverviewForm : public QWidget {
  Q_OBJECT

 public:
  explicit TOverviewForm(OverviewOptions options, QWidget* parent = nullptr);
  ~TOverviewForm() override;

  // The full paths of the rows as they stand now, top to bottom.
  QStringList OrderedFiles() const;
  // Makes the row of `file` the current one (nothing when it is not shown).
  void SelectFile(const QString& file);
  // Whether the folder is being read or its watches set up.
  bool Loading() const { return scanning_ || rescanPending_ || finishPending_ || watch_->Adding(); }

 signals:
  void openRequested(const QString& file);
  // The rows were read (again) after a change of the folder.
  void loaded();
  // The user asked for the overview as a CSV file.
  void exportRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CreateControls();
  void ScheduleRescan();
  void StartScan();
  void StopScan();
  // What a worker shares with the window: while `form` is set, it may hand
  // the window its results; the window clears it when it lets the worker go.
  struct ScanLink {
    std::mutex mutex;
    TOverviewForm* form = nullptr;
    std::atomic<bool> cancelled{false};
  };
  static void Scan(const std::shared_ptr<ScanLink>& link, OverviewOptions options, std::uint64_t generation,
                   const ScanInput& input);
  // Runs `apply` on the window's thread, unless the window has let the worker go.
  template <typename Apply>
  static void Post(ScanLink& link, Apply apply);
  void ApplyListing(std::uint64_t generation, FolderListing listing);
  void ApplyRows(std::uint64_t generation, std::vector<ReadRow> rows);
  void FinishScan(std::uint64_t generation);
  void Finished();
  void ShowRows();
  void ArrangeBeside();
  void ApplyArranged(std::vector<analysis::OverviewRow> rows, std::vector<std::size_t> shown,
                     const analysis::OverviewOrder& order);
  void StopArranging();
  void OpenCurrent();
  void StretchColumns();
  void WidenToColumns();

  OverviewOptions options_;
  QLineEdit* edFilter = nullptr;
  QProgressBar* pbLoading = nullptr;
  QLabel* lbCount = nullptr;
  QPushButton* btExport = nullptr;
  QTableView* tvFiles = nullptr;
  OverviewModel* model_ = nullptr;
  OverviewWatch* watch_ = nullptr;
  QTimer* rescanTimer_ = nullptr;   // gathers a burst of changes into one rescan
  QTimer* showTimer_ = nullptr;     // gathers rows read in a burst into one redraw
  std::vector<int> naturalWidths_;  // the columns as measured on the first rows

  std::map<QString, ReadRow> rows_;  // by path
  // Files reported changed, to be read again whatever their stamp, by the
  // number of the change (a reading clears only the change it covers).
  std::map<QString, std::uint64_t> dirty_;
  std::uint64_t changeCount_ = 0;
  std::uint64_t generation_ = 0;  // of the scan whose results count
  bool scanning_ = false;
  bool rescanPending_ = false;
  bool loadedOnce_ = false;
  bool placed_ = false;
  int read_ = 0;
  std::shared_ptr<ScanLink> scan_;     // of the worker under way
  std::shared_ptr<ScanLink> arrange_;  // of the rows being arranged
  bool arrangeAgain_ = false;          // rows arrived while they were
  bool rowsChanged_ = false;           // since they were last taken for showing
  bool finishPending_ = false;         // a scan ended: done once its rows are shown
};

}  // namespace telso::app
