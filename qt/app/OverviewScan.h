// The overview's folder scan: listing the Data folder, reading the result
// files that are new or changed on a worker thread, and the watches that
// tell the window when files appear, change or go.
//
// ScanFolder runs on the worker and touches nothing of the window: it hands
// the listing and the rows read to its callers' functions, which carry them
// over to the window's thread. OverviewWatch lives on the window's thread.
#pragma once

#include "core/analysis/Overview.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace telso::app {

struct OverviewOptions {
  QString dataFolder;     // ProgramDir + "Data"
  std::string dataKey;    // a valid key
  char decimalSeparator;  // the one the main window reads records with
};

// What tells a file read before from one changed since.
struct FileStamp {
  std::uintmax_t size = 0;
  std::int64_t modified = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct ReadRow {
  std::shared_ptr<const analysis::OverviewRow> row;  // shared with the rows being arranged
  FileStamp stamp;
  std::uint64_t change = 0;  // the change of the file this reading covers
};

// What a scan starts from: the stamps of the rows read well, the files
// reported changed, the paths of all rows and the watches of each watcher.
struct ScanInput {
  std::map<QString, FileStamp> known;
  std::map<QString, std::uint64_t> dirty;
  QStringList shown;
  std::vector<QStringList> watched;
};

struct FolderListing {
  QStringList gone;               // rows of files no longer there
  std::vector<QStringList> drop;  // by watcher
  QStringList watch;              // to be added
  int toRead = 0;
};

// On the worker thread: lists the folder (`listed`), then reads every file
// that is new or changed, handing the rows over in batches (`read`). False
// when `cancelled` stopped it before the end.
bool ScanFolder(const OverviewOptions& options, const ScanInput& input, const std::atomic<bool>& cancelled,
                const std::function<void(FolderListing)>& listed,
                const std::function<void(std::vector<ReadRow>)>& read);

// The watches on the folder, its subfolders and its files.
class OverviewWatch : public QObject {
  Q_OBJECT

 public:
  explicit OverviewWatch(QObject* parent);

  // Drops every watch, and those queued.
  void Drop();
  // Removes the watches of each watcher (by the order of Watched()).
  void Remove(const std::vector<QStringList>& drop);
  // Adds the watches, a piece at a time.
  void Add(QStringList paths);
  // Stops adding the queued watches.
  void Stop();
  // The watches of each watcher.
  std::vector<QStringList> Watched() const;
  // Whether watches are still to be added.
  bool Adding() const { return !queue_.isEmpty(); }

 signals:
  void folderChanged();
  // `file` as it was added.
  void fileChanged(const QString& file);
  // New watches are in: the folder is to be listed once more.
  void watchesAdded();

 private:
  QFileSystemWatcher* AddWatcher();
  void AddSome();

  std::vector<QFileSystemWatcher*> watchers_;  // the last one takes new watches
  std::vector<QFileSystemWatcher*> retired_;   // dropped, to be deleted
  QTimer* retireTimer_ = nullptr;              // deletes them one at a time
  QTimer* watchTimer_ = nullptr;               // adds the queued watches a piece at a time
  QStringList queue_;
  bool added_ = false;
};

}  // namespace telso::app
