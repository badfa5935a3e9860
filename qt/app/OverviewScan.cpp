#include "qt/app/OverviewScan.h"

#include "qt/export/FileSystemPath.h"

#include "core/analysis/FailureCause.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/ResultFolder.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <system_error>

namespace telso::app {

namespace fs = std::filesystem;

namespace {

constexpr qsizetype kWatchPiece = 200;
constexpr qsizetype kPathsPerWatcher = 4096;
constexpr std::chrono::milliseconds kBatchInterval(20);

std::string Utf8Name(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// Every folder under `folder` (itself included), without following links.
QStringList FoldersUnder(const fs::path& folder) {
  QStringList folders;
  std::error_code ec;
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

// On the worker: what changed since the scan began. The rows of files that
// went; the watches to drop (of each watcher) and to add: the folders, the
// files and the folder that holds Data (so that a Data folder made later is
// seen), no others, folders first (they tell of files that appear or go).
FolderListing CompareListing(const OverviewOptions& options, const QStringList& files,
                             const QStringList& folders, const ScanInput& input) {
  FolderListing listing;
  const QSet<QString> present(files.begin(), files.end());
  for (const QString& path : input.shown) {
    if (!present.contains(path)) listing.gone.append(path);
  }
  QStringList wanted = folders + files;
  const fs::path parent = exporting::FileSystemPath(options.dataFolder).parent_path();
  if (!parent.empty()) wanted.prepend(exporting::FromFileSystemPath(parent));
  const QSet<QString> want(wanted.begin(), wanted.end());
  QSet<QString> existing;
  for (const QStringList& watched : input.watched) {
    QStringList& drop = listing.drop.emplace_back();
    for (const QString& path : watched) {
      if (want.contains(path)) {
        existing.insert(path);
      } else {
        drop.append(path);
      }
    }
  }
  for (const QString& path : wanted) {
    if (!existing.contains(path)) listing.watch.append(path);
  }
  return listing;
}

}  // namespace

bool ScanFolder(const OverviewOptions& options, const ScanInput& input, const std::atomic<bool>& cancelled,
                const std::function<void(FolderListing)>& listed,
                const std::function<void(std::vector<ReadRow>)>& read) {
  const fs::path folder = exporting::FileSystemPath(options.dataFolder);
  const QStringList folders = FoldersUnder(folder);
  const std::vector<analysis::FoundFile> found = analysis::FindResultFiles(folder);
  const std::map<QString, FileStamp>& known = input.known;
  const std::map<QString, std::uint64_t>& dirty = input.dirty;

  struct Pending {
    const analysis::FoundFile* file;
    FileStamp stamp;
    std::uint64_t change;
  };
  QStringList files;
  std::vector<Pending> pending;
  for (const analysis::FoundFile& file : found) {
    const QString key = exporting::FromFileSystemPath(file.path);
    files.append(key);
    FileStamp stamp;
    std::error_code ec;
    stamp.size = fs::file_size(file.path, ec);
    if (ec) stamp.size = 0;
    const auto modified = fs::last_write_time(file.path, ec);
    stamp.modified = ec ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count());
    const auto knownStamp = known.find(key);
    const auto change = dirty.find(key);
    if (file.error || knownStamp == known.end() || !(knownStamp->second == stamp) || change != dirty.end()) {
      pending.push_back({&file, stamp, change == dirty.end() ? 0 : change->second});
    }
  }
  FolderListing listing = CompareListing(options, files, folders, input);
  listing.toRead = static_cast<int>(pending.size());
  listed(std::move(listing));

  // Rows go over in batches, so that a folder of thousands of files does
  // not flood the window's thread with one event per file.
  std::vector<ReadRow> batch;
  auto lastSent = std::chrono::steady_clock::now();
  const auto send = [&] {
    if (batch.empty()) return;
    read(std::move(batch));
    batch.clear();
    lastSent = std::chrono::steady_clock::now();
  };
  for (const Pending& item : pending) {
    if (cancelled.load()) return false;
    const fs::path& path = item.file->path;
    std::string shown = Utf8Name(path.lexically_relative(folder));
    if (shown.empty() || shown == ".") shown = Utf8Name(path);
    ReadRow row;
    row.stamp = item.stamp;
    row.change = item.change;
    try {
      if (item.file->error) throw std::runtime_error(*item.file->error);
      std::string plain;
      row.row = std::make_shared<const analysis::OverviewRow>(analysis::MakeOverviewRow(
          path, shown, analysis::ReadResultFile(path, options.dataKey, options.decimalSeparator, plain)));
    } catch (const std::exception& e) {
      const analysis::ShownError error = analysis::ShowError(e);
      row.row = std::make_shared<const analysis::OverviewRow>(
          analysis::MakeFailedOverviewRow(path, shown, error.message, error.cause));
    }
    batch.push_back(std::move(row));
    if (std::chrono::steady_clock::now() - lastSent >= kBatchInterval) send();
  }
  send();
  return true;
}

OverviewWatch::OverviewWatch(QObject* parent) : QObject(parent) {
  retireTimer_ = new QTimer(this);
  retireTimer_->setInterval(0);
  connect(retireTimer_, &QTimer::timeout, this, [this] {
    if (!retired_.empty()) {
      delete retired_.back();
      retired_.pop_back();
    }
    if (retired_.empty()) retireTimer_->stop();
  });
  watchTimer_ = new QTimer(this);
  watchTimer_->setInterval(0);
  connect(watchTimer_, &QTimer::timeout, this, [this] { AddSome(); });
}

// New watchers drop every watch at once (removing thousands of watches one
// by one would hold up the window).
void OverviewWatch::Drop() {
  // A watcher takes a while to remove its watches: they go one watcher at a
  // time, between the window's other events, and tell of nothing meanwhile.
  for (QFileSystemWatcher* watcher : watchers_) {
    watcher->disconnect(this);
    retired_.push_back(watcher);
  }
  if (!retired_.empty()) retireTimer_->start();
  watchers_.clear();
  queue_.clear();
}

void OverviewWatch::Remove(const std::vector<QStringList>& drop) {
  for (std::size_t i = 0; i < drop.size() && i < watchers_.size(); ++i) {
    if (!drop[i].isEmpty()) watchers_[i]->removePaths(drop[i]);
  }
}

void OverviewWatch::Add(QStringList paths) {
  queue_ = std::move(paths);
  if (!queue_.isEmpty()) watchTimer_->start();
}

void OverviewWatch::Stop() {
  watchTimer_->stop();
  added_ = false;
}

std::vector<QStringList> OverviewWatch::Watched() const {
  std::vector<QStringList> watched;
  for (const QFileSystemWatcher* watcher : watchers_)
    watched.push_back(watcher->files() + watcher->directories());
  return watched;
}

// A watcher looks through every path it holds for each path added or
// removed, so the watches are spread over watchers of a bounded size.
QFileSystemWatcher* OverviewWatch::AddWatcher() {
  auto* watcher = new QFileSystemWatcher(this);
  connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] { emit folderChanged(); });
  connect(watcher, &QFileSystemWatcher::fileChanged, this,
          [this](const QString& file) { emit fileChanged(file); });
  watchers_.push_back(watcher);
  return watcher;
}

// Adding a watch costs the window's thread some microseconds; thousands of
// files are added a piece at a time, between the window's other events.
// A file that appeared or changed after the folder was listed but before
// its watch was in place would go unseen, so once new watches are in, the
// folder is listed once more (which reads only what changed).
void OverviewWatch::AddSome() {
  QStringList piece = queue_.mid(0, kWatchPiece);
  queue_.remove(0, piece.size());
  while (!piece.isEmpty()) {
    QFileSystemWatcher* watcher = watchers_.empty() ? AddWatcher() : watchers_.back();
    const qsizetype room = kPathsPerWatcher - watcher->files().size() - watcher->directories().size();
    if (room <= 0) {
      AddWatcher();
      continue;
    }
    const QStringList some = piece.mid(0, room);
    piece.remove(0, some.size());
    if (watcher->addPaths(some).size() < some.size()) added_ = true;
  }
  if (!queue_.isEmpty()) return;
  watchTimer_->stop();
  if (added_) {
    added_ = false;
    emit watchesAdded();
  }
}

}  // namespace telso::app
