// telso-oc-cli batch: every result file under the given files and folders
// analysed in one run. For each record it writes the report exactly as
// Save > Analysis writes an unedited one and the chart as `chart` draws it:
// OUTDIR/<tag> OC.txt and OUTDIR/<tag> OC.gif, the tag made safe for a file
// name and shortened where the name would be too long for the folder's file
// system. A name already held by any entry of OUTDIR (a link too), earlier
// in the run or by another run at the same time, is never overwritten: the
// pair gets the next free number, "<tag> OC (2).txt". Each name is claimed
// by linking the finished file under it only if it is free, so two runs
// into one folder keep every output.
//
// The inputs are those of core/analysis/ResultFolder.h (folders searched
// recursively for the Data dialog's result files, files named on the command
// line taken whatever their names, one file once however it is reached),
// processed in sorted order with a progress line "[i/n] path" on standard
// error; a file, or a folder that cannot be read, is reported with its path
// and message and the run goes on. Exit status 1 when any failed. What a run
// writes is no input for it: the search leaves out the outputs in OUTDIR
// (names of their form), and the table and the book of an earlier run (a
// file there that begins as they do).
//
// The table and the book never replace an input, an output of this run or
// an earlier one (a name of the outputs' form in OUTDIR), or each other: the
// run is refused before anything is written ("Cannot create file" and the
// name), as it is when either cannot be created. Every path is used as
// given, byte for byte, whether or not it is UTF-8.
//
// Records are analysed, drawn and encoded by a pool of threads (--jobs N,
// by default one per core this process may run on); their files are written
// as unnamed temporary files in OUTDIR, made durable together (one file
// system sync for a group of records), and only then named, in input order.
// So the outputs, their names and the messages are those of a run on one
// thread, whatever the order in which records are done, and no output is
// ever seen under its name before it is complete.
//
// --csv writes the table of core/analysis/ResultCsv.h, one row per analysed
// record.
//
// --pdf writes each record's protocol page (qt/export/ProtocolPage.h) too, as
// OUTDIR/<tag> OC.pdf under the same number as its text and chart;
// --pdf-book BOOK.pdf writes one document with the protocols of all records
// that succeeded, one after another in the order of the files, painted as
// each record is named, so that the book's memory does not grow with it.
//
// The limit of open files is raised as far as it goes; the workers hold at
// most what it leaves (DescriptorBudget), and a record that finds no room
// has its files written when they are named.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/OrderedWork.h"
#include "cli/OutputFiles.h"
#include "cli/QtCommands.h"
#include "core/analysis/FailureCause.h"
#include "core/analysis/ResultCsv.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/ResultFolder.h"
#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/ErrorText.h"
#include "core/text/FileMessages.h"
#include "core/text/Utf8Path.h"
#include "qt/export/AnalysisExport.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/ChartExport.h"
#include "qt/export/ChartFill.h"
#include "qt/export/Cp1251String.h"
#include "qt/export/FileSystemPath.h"
#include "qt/export/ImageGif.h"
#include "qt/export/ProtocolPage.h"
#include "qt/export/SafeFileName.h"
#include "qt/export/ScreenCapture.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#ifdef TELSO_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace telso::cli {
namespace {

namespace fs = std::filesystem;
using graphics::AtomicFile;

// Records whose files are made durable by one sync, then named.
constexpr std::size_t kRecordsPerSync = 32;
constexpr unsigned kMaxJobs = 256;

QString ToQString(const fs::path& path) { return exporting::FromFileSystemPath(path); }

// The cores this process may run on (taskset and the like narrow them).
unsigned AvailableCores() {
#ifdef __linux__
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

// Under an address-space limit (ulimit -v), the threads the limit leaves
// room for beside what the process holds now: each reserves its stack and
// the allocator's arena and needs its chart's and coder's buffers. A worker
// short of memory fails its record; but fontconfig, beneath Qt's fonts,
// does not survive memory running out, so the limit is kept well away.
// Whether the process runs under a limit of its address space or data.
bool UnderMemoryLimit() {
#ifdef __linux__
  rlimit limit{};
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
#endif
  return false;
}

// Under a memory limit a record is started only when far more memory than
// it needs can still be had, so that running out is met here, where it
// fails the record, and not inside libraries that do not survive it.
// The same holds for Qt's start, which needs several times what a record does.
constexpr std::size_t kRecordHeadroom = std::size_t{16} << 20;
constexpr std::size_t kStartHeadroom = std::size_t{96} << 20;
void CheckMemoryHeadroom(std::size_t bytes) {
  void* room = std::malloc(bytes);  // reserved, never touched
  if (room == nullptr) throw std::bad_alloc();
  std::free(room);
}

unsigned ThreadsWithinAddressLimit(unsigned jobs) {
#ifdef __linux__
  constexpr std::size_t kWorkerAddressSpace = std::size_t{128} << 20;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return jobs;
  std::size_t pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return jobs;
  const bool read = std::fscanf(statm, "%zu", &pages) == 1;
  std::fclose(statm);
  if (!read) return jobs;
  const std::size_t held = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t room = limit.rlim_cur > held ? limit.rlim_cur - held : 0;
  return static_cast<unsigned>(std::clamp<std::size_t>(room / kWorkerAddressSpace, 1, jobs));
#else
  return jobs;
#endif
}

unsigned ParseJobs(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs) {
    throw UsageError("--jobs must be a number from 1 to " + std::to_string(kMaxJobs) + ", not " + text);
  }
  return value;
}

// Runs `work` on a thread of its own, or, where no thread can be started
// (a process limit), when its result is asked for.
template <typename Work>
auto Beside(Work work) {
  try {
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, work);
  }
}

// Loads the system's font configuration and font list, which Qt's font
// database reads on its first use (the longest single step of the start).
// Before that first use, nothing else in the process touches them.
void ReadFontConfiguration() {
#ifdef TELSO_HAVE_FONTCONFIG
  (void)FcInit();
#endif
}

// One output of a record: its bytes, written to a file not yet named, or
// kept until it is named when the worker could hold no file open.
struct Output {
  QString extension;  // ".txt", ".gif", ".pdf"
  std::string bytes;
  std::unique_ptr<AtomicFile> file;
};

// The files the workers may hold open at once (each takes a descriptor for
// itself and one for its folder), so that a low limit of open files leaves
// room for everything else the run opens: a record that finds none left
// keeps its bytes, and its files are written when they are named.
class DescriptorBudget {
 public:
  explicit DescriptorBudget(std::size_t files) : left_(files) {}
  bool Take(std::size_t files) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (left_ < files) return false;
    left_ -= files;
    return true;
  }
  void Give(std::size_t files) {
    const std::lock_guard<std::mutex> lock(mutex_);
    left_ += files;
  }

 private:
  std::mutex mutex_;
  std::size_t left_;
};

// Files taken from the budget, given back with the record's files.
class DescriptorLease {
 public:
  DescriptorLease(DescriptorBudget& budget, std::size_t files) : budget_(budget), files_(files) {}
  ~DescriptorLease() { budget_.Give(files_); }
  DescriptorLease(const DescriptorLease&) = delete;
  DescriptorLease& operator=(const DescriptorLease&) = delete;

 private:
  DescriptorBudget& budget_;
  std::size_t files_;
};

// Descriptors kept for what is not a record's file: the program, Qt, the
// fonts, standard streams, and one input being read by each worker.
constexpr std::size_t kDescriptorsKept = 64;

// One record done by a worker: its files written but not yet named.
struct Processed {
  std::unique_ptr<DescriptorLease> lease;  // given back after the files are closed
  std::string error;                       // the failure's message, when it failed
  std::string cause;                       // and its likely cause
  bool cannotCreate = false;               // OUTDIR took no file: the message names the output
  QString safeTag;
  std::string csvRow;
  std::vector<Output> outputs;                         // the report first
  std::optional<exporting::ProtocolContent> protocol;  // for the book
};

// What a run makes of each record besides its report and chart.
struct Extras {
  bool pdf = false;       // its protocol page beside them
  bool book = false;      // its protocol kept for the book
  bool csv = false;       // its row of the table
  bool headroom = false;  // check the memory it may take first
};

// The names of the outputs: "<tag> OC" or "<tag> OC (n)" in OUTDIR (its
// path as given, byte for byte), the tag shortened (by whole characters) so
// that the longest of the pair's names fits the file system; for each tag
// the numbers go on from the last one used in the run. A name whose entry
// cannot be looked at (a folder on the way that may not be searched, a path
// too long) is not taken for a held one: it fails as "Cannot create file".
class OutputNames {
 public:
  OutputNames(fs::path dir, std::vector<QString> extensions)
      : dir_(std::move(dir)),
        maxBytes_(graphics::MaxFileNameBytes(dir_)),
        extensions_(std::move(extensions)) {}

  // Claims the first number under which every one of the record's files
  // has a free name.
  void Claim(Processed& record) {
    auto& outputs = record.outputs;
    try {
      for (Output& output : outputs) {
        if (output.file) continue;
        output.file = std::make_unique<AtomicFile>(AtomicFile::InFolder{dir_}, AtomicFile::Sync::kEachFile);
        output.file->Write(output.bytes);
      }
    } catch (const graphics::EFCreateError&) {
      throw graphics::EFCreateError(
          graphics::CreateFileErrorMessage(text::Utf8FromPath(Skip(record.safeTag))));
    }
    for (int n = next_[record.safeTag];; ++n) {
      const QString base = Base(record.safeTag, n);
      std::vector<fs::path> paths;
      for (const Output& output : outputs) paths.push_back(PathOf(base, output.extension));
      if (std::any_of(paths.begin() + 1, paths.end(), Held)) continue;
      std::size_t claimed = 0;
      while (claimed < outputs.size() && outputs[claimed].file->CommitIfFree(paths[claimed])) ++claimed;
      if (claimed == outputs.size()) {
        next_[record.safeTag] = n + 1;
        return;
      }
      // Another run took one of the names in between: give the names
      // already taken back and go on with fresh copies of those files.
      for (std::size_t k = 0; k < claimed; ++k) {
        outputs[k].file->Withdraw(paths[k]);
        outputs[k].file =
            std::make_unique<AtomicFile>(AtomicFile::InFolder{dir_}, AtomicFile::Sync::kEachFile);
        outputs[k].file->Write(outputs[k].bytes);
      }
    }
  }

  // The report's name a record that cannot be written would have had; it is
  // used up as if written.
  fs::path Skip(const QString& safeTag) {
    for (int n = next_[safeTag];; ++n) {
      const QString base = Base(safeTag, n);
      const bool free = std::none_of(extensions_.begin(), extensions_.end(),
                                     [&](const QString& extension) { return Held(PathOf(base, extension)); });
      if (free) {
        next_[safeTag] = n + 1;
        return PathOf(base, extensions_.front());
      }
    }
  }

 private:
  fs::path PathOf(const QString& base, const QString& extension) const {
    return dir_ / exporting::FileSystemPath(base + extension);
  }

  // The name without its folder and extension (OutputBase, on the bytes of
  // the file system's encoding).
  QString Base(const QString& safeTag, int n) const {
    const QByteArray tag = QFile::encodeName(safeTag);
    const std::string base =
        OutputBase(std::string(tag.constData(), static_cast<std::size_t>(tag.size())), n, maxBytes_);
    return QFile::decodeName(QByteArray(base.data(), static_cast<qsizetype>(base.size())));
  }

  static bool Held(const fs::path& file) { return OutputNameHeld(file); }

  fs::path dir_;
  std::size_t maxBytes_;
  std::vector<QString> extensions_;  // of every record's files, the report's first
  std::map<QString, int> next_;
};

Processed ProcessRecord(const analysis::FoundFile& item, const RecordReading& reading,
                        const QColor& windowColour, const fs::path& outputDir, Extras extras,
                        DescriptorBudget& budget) {
  Processed done;
  try {
    if (item.error) throw std::runtime_error(*item.error);
    if (extras.headroom) CheckMemoryHeadroom(kRecordHeadroom);
    const std::string shown = item.path.string();
    const analysis::AnalysisResult result = AnalyseResultFile(shown, reading);
    std::string report =
        exporting::AnalysisFileBytes(std::vector<std::string>(result.report.begin(), result.report.end()));
    const QImage chart = exporting::PaintChart5sec(
        result, reading.decimalSeparator, QSize(exporting::kChart5secWidth, exporting::kChart5secHeight),
        windowColour);
    const std::vector<std::uint8_t> gif = exporting::ImageGifBytes(chart);
    done.safeTag = exporting::SafeFileName(exporting::FromCp1251(result.recordTag));
    if (extras.csv) analysis::AppendResultCsvRow(done.csvRow, shown, result, reading.decimalSeparator);
    done.outputs.push_back({QStringLiteral(".txt"), std::move(report), nullptr});
    done.outputs.push_back({QStringLiteral(".gif"), std::string(gif.begin(), gif.end()), nullptr});
    if (extras.pdf || extras.book) {
      exporting::ProtocolContent protocol =
          exporting::ProtocolOfRecord(result, reading.decimalSeparator, ToQString(item.path));
      if (extras.pdf) {
        const QByteArray pdf = exporting::ProtocolPdf({&protocol, 1});
        done.outputs.push_back({QStringLiteral(".pdf"), pdf.toStdString(), nullptr});
      }
      if (extras.book) done.protocol = std::move(protocol);
    }
    if (budget.Take(done.outputs.size())) {
      done.lease = std::make_unique<DescriptorLease>(budget, done.outputs.size());
      try {
        const AtomicFile::InFolder folder{outputDir};
        for (Output& output : done.outputs) {
          output.file = std::make_unique<AtomicFile>(folder, AtomicFile::Sync::kByCaller);
          output.file->Write(output.bytes);
        }
      } catch (const graphics::EFCreateError&) {
        done.cannotCreate = true;
        done.outputs.clear();
      } catch (const graphics::ETooManyOpenFiles&) {
        // Written when named, as if there had been no room in the budget.
        for (Output& output : done.outputs) output.file.reset();
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory for this record; the next ones may still fit.
    done = Processed{};
    done.error = analysis::kOutOfMemoryText;
  } catch (const std::exception& e) {
    analysis::ShownError shown = analysis::ShowError(e);
    done.error = std::move(shown.message);
    done.cause = std::move(shown.cause);
    done.outputs.clear();
  } catch (...) {
    done.error = "Unknown error";
    done.outputs.clear();
  }
  return done;
}

// What the command line asks of a run.
struct BatchOptions {
  RecordOptions record;
  std::optional<std::string> csvFile;
  std::optional<std::string> bookFile;
  Extras extras;
  std::string output;
  unsigned jobs = 1;
  std::vector<std::string> operands;
};

BatchOptions ParseBatchOptions(const Arguments& args) {
  const CommandLine line(args,
                         {kKeyOption, kDecimalSeparatorOption, "--csv", "--pdf-book", "--output", "--jobs"},
                         {"--pdf"}, {{"-o", "--output"}});
  BatchOptions batch;
  batch.record = ParseRecordOptions(line);
  batch.csvFile = line.Value("--csv");
  batch.bookFile = line.Value("--pdf-book");
  batch.extras = {line.Flag("--pdf"), batch.bookFile.has_value(), batch.csvFile.has_value(),
                  UnderMemoryLimit()};
  batch.output = line.Required("--output", "-o OUTDIR");
  batch.jobs = line.Value("--jobs") ? ParseJobs(*line.Value("--jobs")) : AvailableCores();
  if (line.Operands().empty()) throw UsageError("PATH is missing");
  batch.operands = line.Operands();
  return batch;
}

// OUTDIR, the table and the book as absolute paths, and what a search of
// the inputs leaves out.
struct BatchPaths {
  fs::path outputDir;
  std::optional<fs::path> csv;
  std::optional<fs::path> book;
  analysis::LeftOut leftOut;
};

BatchPaths ResolveBatchPaths(const BatchOptions& batch) {
  BatchPaths paths;
  // Every path as given, byte for byte.
  paths.outputDir = AbsolutePath(batch.output, "Cannot create file ");
  if (batch.csvFile) paths.csv = AbsolutePath(*batch.csvFile, "Cannot create file ");
  if (batch.bookFile) paths.book = AbsolutePath(*batch.bookFile, "Cannot create file ");
  // What the run writes is no record for it: a search leaves out the
  // outputs in OUTDIR (of this run or an earlier one), and the table and the
  // book of an earlier run.
  std::optional<fs::path> earlierTable;
  std::optional<fs::path> earlierBook;
  if (paths.csv && BeginsWith(*paths.csv, analysis::ResultCsvStart())) earlierTable = paths.csv;
  if (paths.book && BeginsWith(*paths.book, "%PDF-")) earlierBook = paths.book;
  paths.leftOut = [outputDir = paths.outputDir, earlierTable, earlierBook](const fs::path& found) {
    return NamedLikeAnOutput(found, outputDir) || IsThatFile(found, earlierTable) ||
           IsThatFile(found, earlierBook);
  };
  return paths;
}

// The inputs, listed while Qt starts, and what the records are drawn with.
struct StartedBatch {
  std::unique_ptr<QApplication> application;
  QColor windowColour;
  std::vector<analysis::FoundFile> items;
};

StartedBatch ListInputsAndStartQt(const BatchOptions& batch, const BatchPaths& paths) {
  std::future<std::vector<analysis::FoundFile>> listing =
      Beside([operands = batch.operands, leftOut = paths.leftOut] {
        return analysis::CollectResultFiles(operands, leftOut);
      });
  std::future<void> fontConfiguration = Beside(ReadFontConfiguration);
  StartedBatch started;
  started.application = exporting::MakeToolApplication();
  started.windowColour = exporting::ChartWindowColour();
  fontConfiguration.get();
  // The fonts are looked up once here rather than by every worker at once.
  (void)QFontMetrics(QFont(QStringLiteral("Arial"))).height();
  started.items = listing.get();
  return started;
}

// The table and the book, opened before any record is written, and what
// goes into them while the records are named.
struct BatchTargets {
  std::unique_ptr<AtomicFile> table;
  std::unique_ptr<exporting::ProtocolBook> book;
  std::string bookError;
  std::string csv;
  int failures = 0;
};

// Makes OUTDIR and opens the table and the book; throws when either cannot
// be created, after removing an OUTDIR made for the run.
BatchTargets OpenTargets(const BatchPaths& paths) {
  std::error_code ec;
  // A folder that cannot be made fails at the first record.
  const bool outputDirMade = fs::create_directories(paths.outputDir, ec);
  // The table and the book are opened first, so that a place that cannot
  // take them fails the run before anything is written; the book is written
  // while the records come, so that its memory does not grow with them.
  // Both get their names only at the end.
  BatchTargets targets;
  try {
    if (paths.csv) targets.table = std::make_unique<AtomicFile>(*paths.csv);
    if (paths.book) targets.book = std::make_unique<exporting::ProtocolBook>(*paths.book);
  } catch (const std::exception&) {
    if (outputDirMade) fs::remove(paths.outputDir, ec);
    throw;
  }
  if (paths.csv) targets.csv = analysis::ResultCsvStart();
  return targets;
}

// Names the files of a group of records done, in input order, with the
// progress lines and the failures' messages; adds their rows to the table
// and their protocols to the book. `synced`: the group's files are durable.
void NameGroup(std::vector<Processed>& group, std::size_t first,
               const std::vector<analysis::FoundFile>& items, bool synced, OutputNames& names,
               BatchTargets& targets) {
  // The group's progress lines go out in one write, a failure's message
  // in its place among them.
  std::string progress;
  const auto writeProgress = [&progress] {
    std::cerr << progress;
    progress.clear();
  };
  for (std::size_t k = 0; k < group.size(); ++k) {
    const std::size_t i = first + k;
    Processed& record = group[k];
    const std::string shown = items[i].path.string();
    progress += "[" + std::to_string(i + 1) + "/" + std::to_string(items.size()) + "] " +
                text::VisibleText(shown) + "\n";
    try {
      if (!record.error.empty()) throw std::runtime_error(record.error);
      if (record.cannotCreate) {
        throw graphics::EFCreateError(
            graphics::CreateFileErrorMessage(text::Utf8FromPath(names.Skip(record.safeTag))));
      }
      if (!synced) {
        names.Skip(record.safeTag);
        throw graphics::EWriteError(graphics::kStreamWriteErrorMessage);
      }
      names.Claim(record);
      // Named: its files are closed and its descriptors given back at once.
      record.outputs.clear();
      record.lease.reset();
      targets.csv += record.csvRow;
      if (record.protocol && targets.book) {
        try {
          targets.book->Add(*record.protocol);
        } catch (const std::exception& e) {
          targets.bookError = e.what();
          targets.book.reset();
        }
      }
    } catch (const std::exception& e) {
      record.outputs.clear();
      record.lease.reset();
      ++targets.failures;
      writeProgress();
      const analysis::ShownError error = analysis::ShowError(e);
      ReportFailure(shown + ": " + error.message, {}, record.error.empty() ? error.cause : record.cause);
    }
  }
  writeProgress();
}

// Processes the records on the pool and names their files a group at a
// time, each group made durable by one sync first.
void ProcessRecords(const std::vector<analysis::FoundFile>& items, const RecordReading& reading,
                    const QColor& windowColour, const fs::path& outputDir, const BatchOptions& batch,
                    std::size_t openFileLimit, BatchTargets& targets) {
  const Extras extras = batch.extras;
  std::vector<QString> extensions = {QStringLiteral(".txt"), QStringLiteral(".gif")};
  if (extras.pdf) extensions.push_back(QStringLiteral(".pdf"));
  OutputNames names(outputDir, extensions);
  const std::size_t kept = kDescriptorsKept + batch.jobs;
  DescriptorBudget budget(openFileLimit > kept ? (openFileLimit - kept) / 2 : 0);
  // A thread beyond one a record would only hold memory.
  const auto threads =
      static_cast<unsigned>(std::clamp<std::size_t>(items.size(), 1, ThreadsWithinAddressLimit(batch.jobs)));
  // The pool keeps a place for every record, so each holds no more than a
  // pointer to its record until it is done.
  OrderedWork<std::unique_ptr<Processed>> work(
      items.size(), threads, 2 * kRecordsPerSync, [&](std::size_t i) {
        return std::make_unique<Processed>(
            ProcessRecord(items[i], reading, windowColour, outputDir, extras, budget));
      });
  for (std::size_t first = 0; first < items.size(); first += kRecordsPerSync) {
    const std::size_t end = std::min(items.size(), first + kRecordsPerSync);
    std::vector<Processed> group;
    for (std::size_t i = first; i < end; ++i) group.push_back(std::move(*work.Take(i)));
    bool synced = true;
    const bool written =
        std::any_of(group.begin(), group.end(), [](const Processed& p) { return !p.outputs.empty(); });
    try {
      if (written) graphics::SyncFileSystemOf(outputDir);
    } catch (const graphics::EWriteError&) {
      synced = false;
    }
    NameGroup(group, first, items, synced, names, targets);
  }
  // The names themselves, durable as well.
  try {
    if (!items.empty()) graphics::SyncFileSystemOf(outputDir);
  } catch (const std::exception&) {
  }
}

// Puts the table and the book in place; the run's exit status.
int WriteTableAndBook(const BatchOptions& batch, BatchTargets& targets) {
  if (batch.csvFile) {
    try {
      targets.table->Write(targets.csv);
      targets.table->Commit();
    } catch (const std::exception& e) {
      return ReportException(e);
    }
  }
  if (batch.bookFile) {
    try {
      if (!targets.bookError.empty()) throw std::runtime_error(targets.bookError);
      if (targets.book->Empty())
        throw std::runtime_error("No record for the protocol book " + *batch.bookFile);
      if (batch.extras.headroom) CheckMemoryHeadroom(kRecordHeadroom);
      targets.book->Commit();
    } catch (const std::exception& e) {
      return ReportException(e);
    }
  }
  return targets.failures > 0 ? 1 : 0;
}

int RunBatch(const Arguments& args) {
  const std::size_t openFileLimit = RaiseOpenFileLimit();
  const BatchOptions batch = ParseBatchOptions(args);
  // A bad key is reported without a file (the command dispatch's catch).
  const RecordReading reading = ResolveRecordReading(batch.record);
#ifdef __GLIBC__
  // Every record needs the same few large buffers; kept in the heap, they
  // are not handed back to the system and faulted in afresh each time.
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
  // The files are listed, and the font configuration read, while Qt
  // starts: on more than one core the start is the only part of a run that
  // does not run on all of them. What the application's construction sets
  // for the whole process (the platform variable, the C library's locale
  // from the environment, which the configuration's numbers are read in) is
  // set first, so that nothing changes under the helpers.
  if (batch.extras.headroom) {
    try {
      CheckMemoryHeadroom(kStartHeadroom);
    } catch (const std::bad_alloc&) {
      return ReportFailure(analysis::kOutOfMemoryText);
    }
  }
  exporting::ChooseToolPlatform();
  std::setlocale(LC_ALL, "");
  const BatchPaths paths = ResolveBatchPaths(batch);
  const StartedBatch started = ListInputsAndStartQt(batch, paths);
  const std::vector<analysis::FoundFile>& items = started.items;
  try {
    RefuseUnsafeTargets(paths.csv, paths.book, paths.outputDir, items);
  } catch (const std::exception& e) {
    return ReportException(e);
  }
  BatchTargets targets;
  try {
    targets = OpenTargets(paths);
  } catch (const std::exception& e) {
    return ReportException(e);
  }
  ProcessRecords(items, reading, started.windowColour, paths.outputDir, batch, openFileLimit, targets);
  return WriteTableAndBook(batch, targets);
}

const CommandRegistrar kBatch(std::string(UsageName(kBatchUsage)), std::string(kBatchUsage), RunBatch);

}  // namespace
}  // namespace telso::cli
