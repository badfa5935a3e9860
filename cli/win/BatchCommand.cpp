// telso-oc-cli batch on Windows: the Linux command's run (qt/cli/
// BatchCommand.cpp) without its PDF pages, the charts painted by GDI. For
// each record under the given files and folders it writes the report
// exactly as Save > Analysis writes an unedited one and the chart as
// `chart` draws it: OUTDIR/<tag> OC.txt and OUTDIR/<tag> OC.gif, the tag
// made safe for a file name and shortened where the name would be too long.
// A name held by any entry of OUTDIR, earlier in the run or by another run
// at the same time, is never overwritten: the pair gets the next free
// number, "<tag> OC (2).txt", each name claimed by moving the finished file
// under it only if it is free.
//
// Records are analysed, drawn and encoded by a pool of threads (--jobs N,
// by default one per processor); each is written to temporary files in
// OUTDIR and named in input order, so the outputs, their names and the
// messages are those of a run on one thread. --csv writes the table of
// core/analysis/ResultCsv.h. --pdf and --pdf-book are refused: the protocol page
// is drawn by the Linux build only.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/OrderedWork.h"
#include "cli/OutputFiles.h"
#include "core/analysis/ReportFileBytes.h"
#include "core/analysis/ResultCsv.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/ResultFolder.h"
#include "core/gif/GIFImage.h"
#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Cp1251.h"
#include "core/text/Utf8Path.h"
#include "win/Chart5sec.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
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

constexpr unsigned kMaxJobs = 256;

unsigned AvailableCores() {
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

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The record tag (Windows-1251) fit to stand in a file name, in UTF-8, by
// the rule of the proposed names (qt/export/SafeFileName.h): separators, the
// characters Windows refuses and control characters (C0, DEL, C1) become
// "_", then each "..", left to right, and a dot at the start.
std::string SafeTag(std::string_view cp1251) {
  std::u32string safe;
  for (char byte : cp1251) {
    const char32_t c = text::Cp1251ToCodePoint(static_cast<unsigned char>(byte));
    const bool forbidden = c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
                           std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
    safe += forbidden ? U'_' : c;
  }
  std::u32string joined;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    const bool pair = safe[i] == U'.' && i + 1 < safe.size() && safe[i + 1] == U'.';
    joined += pair ? U'_' : safe[i];
    if (pair) ++i;
  }
  safe = std::move(joined);
  if (!safe.empty() && safe.front() == U'.') safe.front() = U'_';
  std::string utf8;
  for (char32_t c : safe) AppendUtf8(utf8, c);
  return utf8;
}

struct Output {
  std::string extension;  // ".txt", ".gif"
  std::string bytes;
  std::unique_ptr<AtomicFile> file;
};

struct Processed {
  std::string error;
  bool cannotCreate = false;  // OUTDIR took no file: the message names the output
  std::string safeTag;        // UTF-8
  std::string csvRow;
  std::vector<Output> outputs;  // the report first
};

// "<tag> OC" or "<tag> OC (n)" in OUTDIR, the tag shortened by whole
// characters so that the longer name fits; numbers go on per tag.
class OutputNames {
 public:
  explicit OutputNames(fs::path dir) : dir_(std::move(dir)), maxBytes_(graphics::MaxFileNameBytes(dir_)) {}

  std::string Claim(Processed& record) {
    auto& outputs = record.outputs;
    for (int n = next_[record.safeTag];; ++n) {
      const std::string base = Base(record.safeTag, n);
      std::vector<fs::path> paths;
      for (const Output& output : outputs)
        paths.push_back(dir_ / text::PathFromUtf8(base + output.extension));
      if (std::any_of(paths.begin() + 1, paths.end(), Held)) continue;
      std::size_t claimed = 0;
      while (claimed < outputs.size() && outputs[claimed].file->CommitIfFree(paths[claimed])) ++claimed;
      if (claimed == outputs.size()) {
        next_[record.safeTag] = n + 1;
        return base;
      }
      for (std::size_t k = 0; k < claimed; ++k) {
        outputs[k].file->Withdraw(paths[k]);
        outputs[k].file =
            std::make_unique<AtomicFile>(AtomicFile::InFolder{dir_}, AtomicFile::Sync::kEachFile);
        outputs[k].file->Write(outputs[k].bytes);
      }
    }
  }

  std::string Skip(const std::string& safeTag) {
    for (int n = next_[safeTag];; ++n) {
      const std::string base = Base(safeTag, n);
      if (!Held(dir_ / text::PathFromUtf8(base + ".txt")) &&
          !Held(dir_ / text::PathFromUtf8(base + ".gif"))) {
        next_[safeTag] = n + 1;
        return base;
      }
    }
  }

  // The full name as messages show it.
  std::string Shown(const std::string& base, const std::string& extension) const {
    return text::Utf8FromPath(dir_ / text::PathFromUtf8(base + extension));
  }

 private:
  std::string Base(const std::string& safeTag, int n) const { return OutputBase(safeTag, n, maxBytes_); }

  static bool Held(const fs::path& file) { return OutputNameHeld(file); }

  fs::path dir_;
  std::size_t maxBytes_;
  std::map<std::string, int> next_;
};

Processed ProcessRecord(const analysis::FoundFile& item, const RecordReading& reading,
                        const fs::path& outputDir) {
  Processed done;
  try {
    if (item.error) throw std::runtime_error(*item.error);
    const std::string shown = text::Utf8FromPath(item.path);
    const analysis::AnalysisResult result = AnalyseResultFile(shown, reading);
    std::string report =
        analysis::ReportFileBytes(std::vector<std::string>(result.report.begin(), result.report.end()));
    const auto picture = win::RenderChart5sec(result, reading.decimalSeparator);
    gif::TGIFImage image;
    image.Assign(picture.get());
    const std::vector<std::uint8_t> gif = image.GifBytes(false);
    done.safeTag = SafeTag(result.recordTag);
    analysis::AppendResultCsvRow(done.csvRow, shown, result, reading.decimalSeparator);
    done.outputs.push_back({".txt", std::move(report), nullptr});
    done.outputs.push_back({".gif", std::string(gif.begin(), gif.end()), nullptr});
    try {
      const AtomicFile::InFolder folder{outputDir};
      for (Output& output : done.outputs) {
        output.file = std::make_unique<AtomicFile>(folder, AtomicFile::Sync::kEachFile);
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
  if (line.Flag("--pdf") || line.Value("--pdf-book")) {
    throw UsageError("--pdf and --pdf-book: the protocol pages are drawn by the Linux build only");
  }
  const RecordOptions options = ParseRecordOptions(line);
  const std::optional<std::string> csvFile = line.Value("--csv");
  const std::string output = line.Required("--output", "-o OUTDIR");
  const unsigned jobs = line.Value("--jobs") ? ParseJobs(*line.Value("--jobs")) : AvailableCores();
  if (line.Operands().empty()) throw UsageError("PATH is missing");
  // A bad key is reported without a file (the command dispatch's catch).
  const RecordReading reading = ResolveRecordReading(options);
  // Every path as given.
  const fs::path outputDir = AbsolutePath(output, "Cannot create file ");
  std::optional<fs::path> csvPath;
  if (csvFile) csvPath = AbsolutePath(*csvFile, "Cannot create file ");
  // What the run writes is no record for it: a search leaves out the
  // outputs in OUTDIR (of this run or an earlier one) and the table of an
  // earlier run.
  std::optional<fs::path> earlierTable;
  if (csvPath && BeginsWith(*csvPath, analysis::ResultCsvStart())) earlierTable = csvPath;
  const analysis::LeftOut leftOut = [outputDir, earlierTable](const fs::path& found) {
    return NamedLikeAnOutput(found, outputDir) || IsThatFile(found, earlierTable);
  };
  const std::vector<analysis::FoundFile> items = analysis::CollectResultFiles(line.Operands(), leftOut);
  // The table replaces no input and no output: refused before anything is written.
  RefuseUnsafeTargets(csvPath, std::nullopt, outputDir, items);
  std::error_code ec;
  fs::create_directories(outputDir, ec);  // a folder that cannot be made fails at the first record

  OutputNames names(outputDir);
  std::string csv = analysis::ResultCsvStart();
  int failures = 0;
  OrderedWork<Processed> work(items.size(), jobs, 2 * static_cast<std::size_t>(jobs) + 2,
                              [&](std::size_t i) { return ProcessRecord(items[i], reading, outputDir); });
  for (std::size_t i = 0; i < items.size(); ++i) {
    Processed record = work.Take(i);
    const std::string shown = text::Utf8FromPath(items[i].path);
    WriteStandardError("[" + std::to_string(i + 1) + "/" + std::to_string(items.size()) + "] " + shown +
                       "\n");
    try {
      if (!record.error.empty()) throw std::runtime_error(record.error);
      if (record.cannotCreate) {
        throw std::runtime_error("Cannot create file " + names.Shown(names.Skip(record.safeTag), ".txt"));
      }
      names.Claim(record);
      csv += record.csvRow;
    } catch (const std::exception& e) {
      ++failures;
      ReportFailure(shown + ": " + e.what());
    }
  }
  if (csvFile) {
    try {
      graphics::WriteFileAtomically(*csvPath, csv);
    } catch (const std::exception& e) {
      return ReportException(e);
    }
  }
  return failures > 0 ? 1 : 0;
}

const CommandRegistrar kBatch(
    "batch", "batch [--key KEY] [--decimal-separator SEP] [--jobs N] [--csv OUT.csv] -o OUTDIR PATH...",
    RunBatch);

}  // namespace
}  // namespace telso::cli
