/*
 * Splits a subcommand's arguments into options and operands, turns option texts into checked
 * values and carries results and failures to the standard streams. The CommandLine constructor
 * does the parsing, and the lookups afterwards only read the containers it filled.
 * ParseRecordOptions takes its values from that object, ResolveRecordReading fills the gaps from
 * the settings and the regional separator, and AnalyseResultFile reads the file with the outcome.
 * ReportFailure returns 1, so a command can report and leave in one statement.
 */
#include "cli/CommandLine.h"

#include "core/analysis/FailureCause.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/Settings.h"
#include "core/text/ErrorText.h"
#include "core/text/FileMessages.h"
#include "core/text/NumberFormat.h"
#include "core/text/Utf8Path.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace telso::cli {

CommandLine::CommandLine(const Arguments& args, std::initializer_list<std::string_view> valued,
                         std::initializer_list<std::string_view> flags,
                         std::initializer_list<std::pair<std::string_view, std::string_view>> aliases) {
  // Options are stored under their long name, so an alias and its long form count as the same
  // option when repeats are checked.
  const auto canonical = [&](const std::string& arg) -> std::string {
    for (const auto& [alias, name] : aliases) {
      if (arg == alias) return std::string(name);
    }
    return arg;
  };
  const auto listed = [](std::initializer_list<std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& given = args[i];
    const std::string name = canonical(given);
    const auto once = [&] {
      if (values_.contains(name) || flags_.contains(name))
        throw UsageError(given + " may be given only once");
    };
    // Only the first "--" is swallowed; a second one is an operand. An empty argument and a lone
    // "-" also become operands, by the length test below.
    if (!optionsEnded && given == "--") {
      optionsEnded = true;
    } else if (optionsEnded || given.size() < 2 || given[0] != '-') {
      operands_.push_back(given);
    } else if (listed(valued, name)) {
      once();
      if (i + 1 >= args.size()) throw UsageError(given + " needs a value");
      // The next argument is taken whatever it looks like: "--key --json" stores "--json" as the
      // key, and the increment keeps it from being parsed again as a flag.
      values_[name] = args[++i];
    } else if (listed(flags, name)) {
      once();
      flags_.insert(name);
    } else {
      throw UsageError("unknown option " + given);
    }
  }
}

// Takes the long name only, since aliases are not looked up here.
std::optional<std::string> CommandLine::Value(std::string_view option) const {
  const auto found = values_.find(option);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::string CommandLine::Required(std::string_view option, std::string_view what) const {
  auto value = Value(option);
  if (!value) throw UsageError(std::string(what) + " is missing");
  return *value;
}

bool CommandLine::Flag(std::string_view flag) const { return flags_.contains(flag); }

// The reference points into this object and must not outlive it.
const std::string& CommandLine::SingleOperand(std::string_view what) const {
  if (operands_.empty()) throw UsageError(std::string(what) + " is missing");
  if (operands_.size() > 1) throw UsageError("only one " + std::string(what) + " may be given");
  return operands_.front();
}

RecordOptions ParseRecordOptions(const CommandLine& line) {
  RecordOptions options;
  options.key = line.Value(kKeyOption);
  // Checking the key here turns a bad --key into a usage error, before any file is opened.
  if (options.key) {
    try {
      analysis::ValidateDataKey(*options.key, kKeyOption);
    } catch (const analysis::AnalysisError& e) {
      throw UsageError(e.what());
    }
  }
  if (const auto separator = line.Value(kDecimalSeparatorOption)) {
    // The size is in bytes, so a separator that takes two bytes in UTF-8 is refused too.
    if (separator->size() != 1) throw UsageError("--decimal-separator must be a single character");
    options.decimalSeparator = separator->front();
  }
  return options;
}

RecordReading ResolveRecordReading(const RecordOptions& options) {
  RecordReading reading;
  reading.key = analysis::ResolveDataKey(options.key, kKeyOption, analysis::RunningProgramDir());
  reading.decimalSeparator = options.decimalSeparator.value_or(text::RegionalDecimalSeparator());
  return reading;
}

namespace {

int ParseChartSide(std::string_view text, const std::string& whole) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: "800x600x2" splits at the first x, and "600x2" stops
  // after 600. An empty side or one too big for int sets the error.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxChartSide) {
    throw UsageError("--size must be WxH with sides from 1 to " + std::to_string(kMaxChartSide) + ", not " +
                     whole);
  }
  return value;
}

}  // namespace

ChartSize ParseChartSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size must be WxH, not " + text);
  const std::string_view all(text);
  return {ParseChartSide(all.substr(0, x), text), ParseChartSide(all.substr(x + 1), text)};
}

std::filesystem::path AbsolutePath(const std::string& file, std::string_view failure) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(text::PathFromUtf8(file), ec);
  // Only a relative name fails: the current folder is gone or unreadable.
  if (ec) throw analysis::AnalysisError(std::string(failure) + file, "Текущая папка недоступна.");
  return path;
}

analysis::AnalysisResult AnalyseResultFile(const std::string& file, const RecordReading& reading) {
  std::string plain;
  return analysis::ReadResultFile(AbsolutePath(file, "Cannot open file "), reading.key,
                                  reading.decimalSeparator, plain);
}

int ReportFailure(std::string_view message, std::string_view place, std::string_view cause) {
  std::string report = text::VisibleText(text::ErrorReportText(message)) + "\n";
  // The details are worked out from the raw message, not from its escaped form.
  const std::string details = text::ErrorDetailLines(message, cause, place);
  if (!details.empty()) report += details + "\n";
  WriteStandardError(report);
  return 1;
}

void WriteStandardError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// Falls back to the given name instead of throwing, so that reporting one failure does not raise
// another.
std::string FullName(const std::string& file) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(text::PathFromUtf8(file), ec);
  return ec ? file : text::Utf8FromPath(path);
}

int WriteStandardOutput(std::string_view bytes) {
  // Without the flush, a write error on buffered bytes, such as a full disk, would surface only
  // after success had been returned.
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    return ReportFailure(text::kStreamWriteErrorMessage);
  }
  return 0;
}

int ReportException(const std::exception& failure, std::string_view place) {
  const analysis::ShownError shown = analysis::ShowError(failure);
  return ReportFailure(shown.message, place, shown.cause);
}

}  // namespace telso::cli
