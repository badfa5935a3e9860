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
// Record texts that such programs would take for formulas are written as
// text (a leading apostrophe).
//
// --pdf writes each record's protocol page (export/ProtocolPage.h) too, as
// OUTDIR/<tag> OC.pdf under the same number as its text and chart;
// --pdf-book BOOK.pdf writes one document with the protocols of all records
// that succeeded, one after another in the order of the files.
#include "analysis/ResultFile.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "export/AnalysisExport.h"
#include "export/AtomicFileSave.h"
#include "export/ChartExport.h"
#include "export/ChartFill.h"
#include "export/Cp1251String.h"
#include "export/FileDialogs.h"
#include "export/ProtocolPage.h"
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
  OutputNames(fs::path dir, bool withPdf) : dir_(std::move(dir)), withPdf_(withPdf) {}

  QString Next(const QString& safeTag) {
    for (int n = 1;; ++n) {
      QString stem = safeTag + QStringLiteral(" OC");
      if (n > 1) stem += QStringLiteral(" (%1)").arg(n);
      const QString base = ToQString(dir_) + QLatin1Char('/') + stem;
      if (Free(base + QStringLiteral(".txt")) && Free(base + QStringLiteral(".gif")) &&
          (!withPdf_ || Free(base + QStringLiteral(".pdf")))) {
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
  bool withPdf_;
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

// A text field that a spreadsheet program would take for a formula (it
// starts with "=", "+", "-", "@", a tab or a CR) gets a leading apostrophe,
// which such programs show as text; numbers such as an answer of -16 stay
// as they are.
std::string SpreadsheetText(std::string field) {
  if (field.empty() || std::string_view("=+-@\t\r").find(field.front()) == std::string_view::npos) {
    return field;
  }
  std::size_t i = (field.front() == '+' || field.front() == '-') ? 1 : 0;
  bool digits = false;
  bool separator = false;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if ((c == '.' || c == ',') && !separator) {
      separator = true;
    } else {
      break;
    }
  }
  if (digits && i == field.size()) return field;
  return "'" + field;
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

std::vector<std::string> CsvRow(const std::string& file, const analysis::AnalysisResult& result,
                                char decimalSeparator) {
  std::vector<std::string> row = {SpreadsheetText(file),
                                  SpreadsheetText(text::Cp1251ToUtf8(result.recordTag)),
                                  SpreadsheetText(text::Cp1251ToUtf8(result.subjectLine)),
                                  FormatNumber(result.mean, decimalSeparator),
                                  FormatNumber(result.sd, decimalSeparator)};
  for (const auto& point : result.points) row.push_back(FormatNumber(point.y, decimalSeparator));
  for (const auto& fields : result.fields) row.push_back(SpreadsheetText(text::Cp1251ToUtf8(fields.answer)));
  for (const auto& fields : result.fields) row.push_back(SpreadsheetText(text::Cp1251ToUtf8(fields.key)));
  for (const auto& point : result.points) row.push_back(point.colour == analysis::clGreen ? "1" : "0");
  return row;
}

int RunBatch(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption, "--csv", "--pdf-book", "--output"},
                         {"--pdf"}, {{"-o", "--output"}});
  const RecordOptions options = ParseRecordOptions(line);
  const std::optional<std::string> csvFile = line.Value("--csv");
  const bool pdf = line.Flag("--pdf");
  const std::optional<std::string> bookFile = line.Value("--pdf-book");
  std::vector<exporting::ProtocolContent> book;
  const std::string output = line.Required("--output", "-o OUTDIR");
  if (line.Operands().empty()) throw UsageError("PATH is missing");
  RecordReading reading;
  try {
    reading = ResolveRecordReading(options);
  } catch (const std::exception& e) {
    return ReportFailure(e.what());
  }
  const char separator = reading.decimalSeparator;
  const auto application = exporting::MakeToolApplication();

  const fs::path outputDir = fs::absolute(output);
  std::error_code ec;
  fs::create_directories(outputDir, ec);  // a folder that cannot be made fails at the first save

  const std::vector<BatchItem> items = CollectResultFiles(line.Operands());
  OutputNames names(outputDir, pdf);
  std::string csv(kByteOrderMark);
  AppendCsvRow(csv, CsvHeader());
  int failures = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string shown = items[i].path.string();
    std::cerr << "[" << i + 1 << "/" << items.size() << "] " << shown << "\n";
    try {
      if (items[i].error) throw std::runtime_error(*items[i].error);
      const analysis::AnalysisResult result = AnalyseResultFile(items[i].path.string(), reading);
      const std::string report =
          exporting::AnalysisFileBytes(std::vector<std::string>(result.report.begin(), result.report.end()));
      const std::vector<std::uint8_t> gif =
          exporting::SnapshotGifBytes(*exporting::RenderChart5sec(result, separator));
      const QString safeTag =
          exporting::SafeFileName(exporting::FromCp1251(result.recordTag));
      const QString base = names.Next(safeTag);
      exporting::SaveFileAtomically(base + QStringLiteral(".txt"), report);
      exporting::SaveFileAtomically(
          base + QStringLiteral(".gif"),
          std::string_view(reinterpret_cast<const char*>(gif.data()), gif.size()));
      if (pdf || bookFile) {
        exporting::ProtocolContent protocol =
            exporting::ProtocolOfRecord(result, separator, ToQString(items[i].path));
        if (pdf) exporting::SaveProtocolPdf(base + QStringLiteral(".pdf"), {&protocol, 1});
        if (bookFile) book.push_back(std::move(protocol));
      }
      AppendCsvRow(csv, CsvRow(shown, result, separator));
    } catch (const std::exception& e) {
      ++failures;
      ReportFailure(shown + ": " + e.what());
    }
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
    "batch [--key KEY] [--decimal-separator SEP] [--csv OUT.csv] [--pdf] [--pdf-book BOOK.pdf] "
    "-o OUTDIR PATH...",
    RunBatch);

}  // namespace
}  // namespace telso::cli
