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
// The inputs are those of analysis/ResultFolder.h (folders searched
// recursively for the Data dialog's result files, files named on the command
// line taken whatever their names, one file once however it is reached),
// processed in sorted order with a progress line "[i/n] path" on standard
// error; a file, or a folder that cannot be read, is reported with its path
// and message and the run goes on. Exit status 1 when any failed.
//
// Records are analysed, drawn and encoded by a pool of threads (--jobs N,
// by default one per core this process may run on); their files are written
// as unnamed temporary files in OUTDIR, made durable together (one file
// system sync for a group of records), and only then named, in input order.
// So the outputs, their names and the messages are those of a run on one
// thread, whatever the order in which records are done, and no output is
// ever seen under its name before it is complete.
//
// --csv writes the table of analysis/ResultCsv.h, one row per analysed
// record.
//
// --pdf writes each record's protocol page (export/ProtocolPage.h) too, as
// OUTDIR/<tag> OC.pdf under the same number as its text and chart;
// --pdf-book BOOK.pdf writes one document with the protocols of all records
// that succeeded, one after another in the order of the files.
#include "analysis/ResultCsv.h"
#include "analysis/ResultFile.h"
#include "analysis/ResultFolder.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/OrderedWork.h"
#include "export/AnalysisExport.h"
#include "export/AtomicFileSave.h"
#include "export/ChartExport.h"
#include "export/ChartFill.h"
#include "export/Cp1251String.h"
#include "export/ImageGif.h"
#include "export/ProtocolPage.h"
#include "export/SafeFileName.h"
#include "export/ScreenCapture.h"
#include "platform/graphics/AtomicFile.h"
#include "platform/graphics/Exceptions.h"
#include "platform/text/FileMessages.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>

#ifdef __linux__
#include <sched.h>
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
#include <exception>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <memory>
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

QString ToQString(const fs::path& path) { return QFile::decodeName(path.c_str()); }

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

unsigned ParseJobs(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxJobs) {
    throw UsageError("--jobs must be a number from 1 to " + std::to_string(kMaxJobs) + ", not " + text);
  }
  return value;
}

// Loads the system's font configuration and font list, which Qt's font
// database reads on its first use (the longest single step of the start).
// Before that first use, nothing else in the process touches them.
void ReadFontConfiguration() {
#ifdef TELSO_HAVE_FONTCONFIG
  (void)FcInit();
#endif
}

// One output of a record: its bytes, written to a file not yet named.
struct Output {
  QString extension;  // ".txt", ".gif", ".pdf"
  std::string bytes;
  std::unique_ptr<AtomicFile> file;
};

// One record done by a worker: its files written but not yet named.
struct Processed {
  std::string error;          // the failure's message, when it failed
  bool cannotCreate = false;  // OUTDIR took no file: the message names the output
  QString safeTag;
  std::string csvRow;
  std::vector<Output> outputs;                         // the report first
  std::optional<exporting::ProtocolContent> protocol;  // for the book
};

// What a run makes of each record besides its report and chart.
struct Extras {
  bool pdf = false;   // its protocol page beside them
  bool book = false;  // its protocol kept for the book
};

// The names of the outputs: "<tag> OC" or "<tag> OC (n)" in OUTDIR, the tag
// shortened (by whole characters) so that the longest of the pair's names
// fits the file system; for each tag the numbers go on from the last one
// used in the run.
class OutputNames {
 public:
  OutputNames(fs::path dir, std::vector<QString> extensions)
      : dir_(std::move(dir)),
        dirText_(ToQString(dir_)),
        maxBytes_(graphics::MaxFileNameBytes(dir_)),
        extensions_(std::move(extensions)) {}

  // Claims the first number under which every one of the record's files
  // has a free name.
  QString Claim(Processed& record) {
    auto& outputs = record.outputs;
    for (int n = next_[record.safeTag];; ++n) {
      const QString base = Base(record.safeTag, n);
      std::vector<fs::path> paths;
      for (const Output& output : outputs)
        paths.push_back(exporting::FileSystemPath(base + output.extension));
      if (std::any_of(paths.begin() + 1, paths.end(), Held)) continue;
      std::size_t claimed = 0;
      while (claimed < outputs.size() && outputs[claimed].file->CommitIfFree(paths[claimed])) ++claimed;
      if (claimed == outputs.size()) {
        next_[record.safeTag] = n + 1;
        return base;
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

  // The name a record that cannot be written would have had; it is used up
  // as if written.
  QString Skip(const QString& safeTag) {
    for (int n = next_[safeTag];; ++n) {
      const QString base = Base(safeTag, n);
      const bool free = std::none_of(extensions_.begin(), extensions_.end(), [&](const QString& extension) {
        return Held(exporting::FileSystemPath(base + extension));
      });
      if (free) {
        next_[safeTag] = n + 1;
        return base;
      }
    }
  }

 private:
  QString Base(const QString& safeTag, int n) const {
    QString suffix = QStringLiteral(" OC");
    if (n > 1) suffix += QStringLiteral(" (%1)").arg(n);
    const qsizetype room =
        static_cast<qsizetype>(maxBytes_) - QFile::encodeName(suffix + QStringLiteral(".txt")).size();
    QString tag = safeTag;
    QByteArray bytes = QFile::encodeName(tag);
    if (bytes.size() > room) {
      // Cut at the room left, back to the start of a character.
      qsizetype cut = std::max<qsizetype>(room, 0);
      while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
      tag = QFile::decodeName(bytes.left(cut));
    }
    return dirText_ + QLatin1Char('/') + tag + suffix;
  }

  static bool Held(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() != fs::file_type::not_found;
  }

  fs::path dir_;
  QString dirText_;
  std::size_t maxBytes_;
  std::vector<QString> extensions_;  // of every record's files, the report's first
  std::map<QString, int> next_;
};

Processed ProcessRecord(const analysis::FoundFile& item, const RecordReading& reading,
                        const QColor& windowColour, const fs::path& outputDir, Extras extras) {
  Processed done;
  try {
    if (item.error) throw std::runtime_error(*item.error);
    const std::string shown = item.path.string();
    const analysis::AnalysisResult result = AnalyseResultFile(shown, reading);
    std::string report =
        exporting::AnalysisFileBytes(std::vector<std::string>(result.report.begin(), result.report.end()));
    const QImage chart = exporting::PaintChart5sec(
        result, reading.decimalSeparator, QSize(exporting::kChart5secWidth, exporting::kChart5secHeight),
        windowColour);
    const std::vector<std::uint8_t> gif = exporting::ImageGifBytes(chart);
    done.safeTag = exporting::SafeFileName(exporting::FromCp1251(result.recordTag));
    analysis::AppendResultCsvRow(done.csvRow, shown, result, reading.decimalSeparator);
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
    try {
      const AtomicFile::InFolder folder{outputDir};
      for (Output& output : done.outputs) {
        output.file = std::make_unique<AtomicFile>(folder, AtomicFile::Sync::kByCaller);
        output.file->Write(output.bytes);
      }
    } catch (const graphics::EFCreateError&) {
      done.cannotCreate = true;
      done.outputs.clear();
    }
  } catch (const std::exception& e) {
    done.error = e.what();
    done.outputs.clear();
  } catch (...) {
    done.error = "Unknown error";
    done.outputs.clear();
  }
  return done;
}

int RunBatch(const Arguments& args) {
  const CommandLine line(args,
                         {kKeyOption, kDecimalSeparatorOption, "--csv", "--pdf-book", "--output", "--jobs"},
                         {"--pdf"}, {{"-o", "--output"}});
  const RecordOptions options = ParseRecordOptions(line);
  const std::optional<std::string> csvFile = line.Value("--csv");
  const std::optional<std::string> bookFile = line.Value("--pdf-book");
  const Extras extras{line.Flag("--pdf"), bookFile.has_value()};
  std::vector<exporting::ProtocolContent> book;
  const std::string output = line.Required("--output", "-o OUTDIR");
  const unsigned jobs = line.Value("--jobs") ? ParseJobs(*line.Value("--jobs")) : AvailableCores();
  if (line.Operands().empty()) throw UsageError("PATH is missing");
  RecordReading reading;
  try {
    reading = ResolveRecordReading(options);
  } catch (const std::exception& e) {
    return ReportFailure(e.what());
  }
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
  exporting::ChooseToolPlatform();
  std::setlocale(LC_ALL, "");
  std::future<std::vector<analysis::FoundFile>> listing = std::async(
      std::launch::async, [operands = line.Operands()] { return analysis::CollectResultFiles(operands); });
  std::future<void> fontConfiguration = std::async(std::launch::async, ReadFontConfiguration);
  const auto application = exporting::MakeToolApplication();
  const QColor windowColour = exporting::ChartWindowColour();
  fontConfiguration.get();
  // The fonts are looked up once here rather than by every worker at once.
  (void)QFontMetrics(QFont(QStringLiteral("Arial"))).height();

  const fs::path outputDir = fs::absolute(output);
  std::error_code ec;
  fs::create_directories(outputDir, ec);  // a folder that cannot be made fails at the first record

  const std::vector<analysis::FoundFile> items = listing.get();
  std::vector<QString> extensions = {QStringLiteral(".txt"), QStringLiteral(".gif")};
  if (extras.pdf) extensions.push_back(QStringLiteral(".pdf"));
  OutputNames names(outputDir, extensions);
  std::string csv = analysis::ResultCsvStart();
  int failures = 0;
  OrderedWork<Processed> work(items.size(), jobs, 2 * kRecordsPerSync, [&](std::size_t i) {
    return ProcessRecord(items[i], reading, windowColour, outputDir, extras);
  });
  for (std::size_t first = 0; first < items.size(); first += kRecordsPerSync) {
    const std::size_t end = std::min(items.size(), first + kRecordsPerSync);
    std::vector<Processed> group;
    for (std::size_t i = first; i < end; ++i) group.push_back(work.Take(i));
    bool synced = true;
    const bool written =
        std::any_of(group.begin(), group.end(), [](const Processed& p) { return !p.outputs.empty(); });
    try {
      if (written) graphics::SyncFileSystemOf(outputDir);
    } catch (const graphics::EWriteError&) {
      synced = false;
    }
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
      progress += "[" + std::to_string(i + 1) + "/" + std::to_string(items.size()) + "] " + shown + "\n";
      try {
        if (!record.error.empty()) throw std::runtime_error(record.error);
        if (record.cannotCreate) {
          throw std::runtime_error(text::CannotCreateFileMessage(
              (names.Skip(record.safeTag) + QStringLiteral(".txt")).toStdString()));
        }
        if (!synced) {
          names.Skip(record.safeTag);
          throw graphics::EWriteError(graphics::kStreamWriteErrorMessage);
        }
        names.Claim(record);
        csv += record.csvRow;
        if (record.protocol) book.push_back(std::move(*record.protocol));
      } catch (const std::exception& e) {
        ++failures;
        writeProgress();
        ReportFailure(shown + ": " + e.what());
      }
    }
    writeProgress();
  }
  // The names themselves, durable as well.
  try {
    if (!items.empty()) graphics::SyncFileSystemOf(outputDir);
  } catch (const std::exception&) {
  }

  if (csvFile) {
    try {
      exporting::SaveFileAtomically(ToQString(fs::absolute(*csvFile)), csv);
    } catch (const std::exception& e) {
      return ReportFailure(e.what());
    }
  }
  if (bookFile) {
    try {
      if (book.empty()) throw std::runtime_error("No record for the protocol book " + *bookFile);
      exporting::SaveProtocolPdf(ToQString(fs::absolute(*bookFile)), book);
    } catch (const std::exception& e) {
      return ReportFailure(e.what());
    }
  }
  return failures > 0 ? 1 : 0;
}

const CommandRegistrar kBatch(
    "batch",
    "batch [--key KEY] [--decimal-separator SEP] [--jobs N] [--csv OUT.csv] [--pdf] [--pdf-book BOOK.pdf] "
    "-o OUTDIR PATH...",
    RunBatch);

}  // namespace
}  // namespace telso::cli
