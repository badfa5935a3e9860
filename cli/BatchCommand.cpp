// telso-oc-cli batch: every result file under the given files and folders
// analysed in one run. For each record it writes the report exactly as
// Save > Analysis writes an unedited one and the chart as `chart` draws it:
// OUTDIR/<tag> OC.txt and OUTDIR/<tag> OC.gif, the tag made safe for a file
// name. A name already taken, in OUTDIR or earlier in the run, is never
// overwritten: the pair gets the next free number, "<tag> OC (2).txt".
//
// Folders are searched recursively for the Data dialog's result files (names
// ending in ".txt" or "cry", in any letter case); files named on the command
// line are taken whatever their names. The files are processed in sorted
// order, with a progress line "[i/n] path" on standard error; a file that
// fails is reported with its path and message and the run goes on. Exit
// status 1 when any failed.
//
// --csv writes one row per analysed record as UTF-8 with a byte-order mark,
// ";" between fields, the decimal separator in the numbers and CR LF line
// ends, so that spreadsheet programs using decimal commas read it directly.
#include "analysis/ResultFile.h"
#include "analysis/Settings.h"
#include "cli/Command.h"
#include "export/AnalysisExport.h"
#include "export/AtomicFileSave.h"
#include "export/ChartExport.h"
#include "export/ChartFill.h"
#include "export/FileDialogs.h"
#include "export/SafeFileName.h"
#include "platform/text/Cp1251.h"
#include "platform/text/ErrorText.h"
#include "platform/text/NumberFormat.h"

#include <QApplication>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace telso::cli {
namespace {

namespace fs = std::filesystem;

// The Data dialog's file patterns (compared in any letter case).
const QString kResultFilePatterns = QStringLiteral("*.TXT;*CRY");

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr char kCsvSeparator = ';';
constexpr std::string_view kCsvLineEnd = "\r\n";
constexpr std::string_view kReportLineEnd = "\r\n";

// The label of a task point: "Ответ: <answer>, Ключи: <key>".
const std::string kAnswerPrefix = text::Utf8ToCp1251("Ответ: ");
const std::string kKeySeparator = text::Utf8ToCp1251(", Ключи: ");

struct BatchOptions {
  std::optional<std::string> key;
  std::optional<char> decimalSeparator;
  std::optional<std::string> csv;
  std::string outputDir;
  std::vector<std::string> paths;
};

BatchOptions ParseBatchOptions(const Arguments& args) {
  BatchOptions options;
  bool haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--key") {
      options.key = value();
    } else if (arg == "--decimal-separator") {
      const std::string& sep = value();
      if (sep.size() != 1) throw UsageError("--decimal-separator must be a single character");
      options.decimalSeparator = sep[0];
    } else if (arg == "--csv") {
      options.csv = value();
    } else if (arg == "-o" || arg == "--output") {
      options.outputDir = value();
      haveOutput = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      throw UsageError("unknown option " + arg);
    } else {
      options.paths.push_back(arg);
    }
  }
  if (!haveOutput) throw UsageError("-o OUTDIR is missing");
  if (options.paths.empty()) throw UsageError("PATH is missing");
  return options;
}

QString ToQString(const fs::path& path) { return QFile::decodeName(path.c_str()); }

bool IsResultFileName(const fs::path& path) {
  return exporting::MatchesFilePatterns(ToQString(path.filename()), kResultFilePatterns);
}

// A file to process, or a folder that could not be searched.
struct BatchItem {
  fs::path path;
  std::optional<std::string> error;
};

std::vector<BatchItem> CollectResultFiles(const std::vector<std::string>& arguments) {
  std::vector<BatchItem> items;
  for (const std::string& argument : arguments) {
    const fs::path given(argument);
    std::error_code ec;
    if (!fs::is_directory(given, ec)) {
      items.push_back({given.lexically_normal(), std::nullopt});
      continue;
    }
    // Linked folders are not followed, so a link cannot lead the search in circles.
    fs::recursive_directory_iterator it(given, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError) && IsResultFileName(it->path())) {
        items.push_back({it->path().lexically_normal(), std::nullopt});
      }
    }
    if (ec) items.push_back({given.lexically_normal(), "Cannot read folder " + argument});
  }
  std::sort(items.begin(), items.end(),
            [](const BatchItem& a, const BatchItem& b) { return a.path.native() < b.path.native(); });
  // A file named twice, or found under two of the arguments, is done once.
  items.erase(std::unique(items.begin(), items.end(),
                          [](const BatchItem& a, const BatchItem& b) {
                            return a.path == b.path && a.error == b.error;
                          }),
              items.end());
  return items;
}

// The first "<tag> OC" or "<tag> OC (n)" for which neither the .txt nor the
// .gif exists or was written earlier in the run.
class OutputNames {
 public:
  explicit OutputNames(fs::path dir) : dir_(std::move(dir)) {}

  QString Next(const QString& safeTag) {
    for (int n = 1;; ++n) {
      QString stem = safeTag + QStringLiteral(" OC");
      if (n > 1) stem += QStringLiteral(" (%1)").arg(n);
      const QString base = ToQString(dir_) + QLatin1Char('/') + stem;
      if (Free(base + QStringLiteral(".txt")) && Free(base + QStringLiteral(".gif"))) {
        taken_.insert(base);
        return base;
      }
    }
  }

 private:
  bool Free(const QString& file) const {
    return !taken_.contains(file.chopped(4)) && !QFile::exists(file);
  }

  fs::path dir_;
  std::set<QString> taken_;
};

std::string FormatNumber(double value, char decimalSeparator) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, error == std::errc() ? end : buffer);
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

std::string CsvField(std::string_view field) {
  if (field.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void AppendCsvRow(std::string& csv, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) csv += kCsvSeparator;
    csv += CsvField(fields[i]);
  }
  csv += kCsvLineEnd;
}

std::vector<std::string> CsvHeader() {
  std::vector<std::string> header = {"file", "tag", "subject", "mean", "sd"};
  for (const char* column : {"time", "answer", "key", "correct"}) {
    for (int task = 1; task <= analysis::kTaskCount; ++task) {
      header.push_back(column + std::to_string(task));
    }
  }
  return header;
}

// The answer and key fields as the record holds them (trimmed), from the
// point's label. The answer field is six characters wide, too short to hold
// the separator, so the first separator after the prefix is the one.
std::pair<std::string, std::string> AnswerAndKey(const std::string& label) {
  std::string_view rest(label);
  if (rest.starts_with(kAnswerPrefix)) rest.remove_prefix(kAnswerPrefix.size());
  const auto separator = rest.find(kKeySeparator);
  if (separator == std::string_view::npos) return {std::string(rest), {}};
  return {std::string(rest.substr(0, separator)),
          std::string(rest.substr(separator + kKeySeparator.size()))};
}

std::vector<std::string> CsvRow(const std::string& file, const analysis::AnalysisResult& result,
                                char decimalSeparator) {
  std::vector<std::string> row = {file, text::Cp1251ToUtf8(result.recordTag),
                                  text::Cp1251ToUtf8(result.subjectLine),
                                  FormatNumber(result.mean, decimalSeparator),
                                  FormatNumber(result.sd, decimalSeparator)};
  for (const auto& point : result.points) row.push_back(FormatNumber(point.y, decimalSeparator));
  for (const auto& point : result.points) row.push_back(text::Cp1251ToUtf8(AnswerAndKey(point.label).first));
  for (const auto& point : result.points) row.push_back(text::Cp1251ToUtf8(AnswerAndKey(point.label).second));
  for (const auto& point : result.points) row.push_back(point.colour == analysis::clGreen ? "1" : "0");
  return row;
}

std::string ReportBytes(const analysis::AnalysisResult& result) {
  std::string bytes;
  for (const std::string& line : result.report) {
    bytes += line;
    bytes += kReportLineEnd;
  }
  return bytes;
}

int RunBatch(const Arguments& args) {
  const BatchOptions options = ParseBatchOptions(args);
  std::string key;
  char separator = '.';
  try {
    key = analysis::ResolveDataKey(options.key, "--key", analysis::RunningProgramDir());
    separator = options.decimalSeparator.value_or(text::RegionalDecimalSeparator());
  } catch (const std::exception& e) {
    std::cerr << text::ErrorReportText(e.what()) << "\n";
    return 1;
  }
  const auto application = exporting::MakeToolApplication();

  const fs::path outputDir = fs::absolute(options.outputDir);
  std::error_code ec;
  fs::create_directories(outputDir, ec);  // a folder that cannot be made fails at the first save

  const std::vector<BatchItem> items = CollectResultFiles(options.paths);
  OutputNames names(outputDir);
  std::string csv(kByteOrderMark);
  AppendCsvRow(csv, CsvHeader());
  int failures = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string shown = items[i].path.string();
    std::cerr << "[" << i + 1 << "/" << items.size() << "] " << shown << "\n";
    try {
      if (items[i].error) throw std::runtime_error(*items[i].error);
      const std::string plain = analysis::DecodeResultFile(fs::absolute(items[i].path), key);
      const analysis::AnalysisResult result = analysis::AnalyseRecord(plain, separator);
      const std::string report = ReportBytes(result);
      const std::vector<std::uint8_t> gif =
          exporting::SnapshotGifBytes(*exporting::RenderChart5sec(result, separator));
      const QString safeTag =
          exporting::SafeFileName(QString::fromStdString(text::Cp1251ToUtf8(result.recordTag)));
      const QString base = names.Next(safeTag);
      exporting::SaveFileAtomically(base + QStringLiteral(".txt"), report);
      exporting::SaveFileAtomically(
          base + QStringLiteral(".gif"),
          std::string_view(reinterpret_cast<const char*>(gif.data()), gif.size()));
      AppendCsvRow(csv, CsvRow(shown, result, separator));
    } catch (const std::exception& e) {
      ++failures;
      std::cerr << shown << ": " << text::ErrorReportText(e.what()) << "\n";
    }
  }

  if (options.csv) {
    try {
      exporting::SaveFileAtomically(ToQString(fs::absolute(*options.csv)), csv);
    } catch (const std::exception& e) {
      std::cerr << text::ErrorReportText(e.what()) << "\n";
      return 1;
    }
  }
  return failures > 0 ? 1 : 0;
}

const CommandRegistrar kBatch(
    "batch", "batch [--key KEY] [--decimal-separator SEP] [--csv OUT.csv] -o OUTDIR PATH...",
    RunBatch);

}  // namespace
}  // namespace telso::cli
