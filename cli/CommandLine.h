// The option parsing that the subcommands share.
//
// CommandLine splits a subcommand's arguments into options and operands.
// Options that take a value are named when it is made; every other argument
// that starts with "-" (and is not "-" alone) is unknown, up to "--", after
// which every argument is an operand (a file named "-x"). Throws UsageError
// for an unknown option, a missing value or an option given twice.
//
// RecordOptions are the options of the commands that read result files:
// --key KEY (9 lowercase Latin letters, the DataKey rule) and
// --decimal-separator SEP (one character).
#pragma once

#include "cli/Command.h"
#include "core/analysis/AnalysisResult.h"

#include <exception>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace telso::cli {

class CommandLine {
 public:
  // `valued` lists the options that take a value, `flags` those that do not;
  // `aliases` maps a short name to its long one (e.g. "-o" to "--output").
  CommandLine(const Arguments& args, std::initializer_list<std::string_view> valued,
              std::initializer_list<std::string_view> flags = {},
              std::initializer_list<std::pair<std::string_view, std::string_view>> aliases = {});

  std::optional<std::string> Value(std::string_view option) const;
  // The value of an option that must be given; `what` names it in the error.
  std::string Required(std::string_view option, std::string_view what) const;
  bool Flag(std::string_view flag) const;
  const std::vector<std::string>& Operands() const { return operands_; }
  // The one operand the command takes; `what` names it in the errors.
  const std::string& SingleOperand(std::string_view what) const;

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> flags_;
  std::vector<std::string> operands_;
};

struct RecordOptions {
  std::optional<std::string> key;
  std::optional<char> decimalSeparator;
};

// The options every record-reading command takes, as names for CommandLine.
inline constexpr std::string_view kKeyOption = "--key";
inline constexpr std::string_view kDecimalSeparatorOption = "--decimal-separator";

// Throws UsageError when the key breaks the DataKey rule or the separator is
// not a single character.
RecordOptions ParseRecordOptions(const CommandLine& line);

// The chart commands' "--size WxH". Larger pictures would not be a chart
// anyone reads, only a lot of memory: each side is 1 to kMaxChartSide, or
// it is a UsageError.
inline constexpr int kMaxChartSide = 16384;
struct ChartSize {
  int width = 0;
  int height = 0;
};
ChartSize ParseChartSize(const std::string& text);

// How records are read: the key (the option's or the DataKey setting beside
// the executable) and the decimal separator (the option's or the regional
// one). Throws AnalysisError for an invalid key.
struct RecordReading {
  std::string key;
  char decimalSeparator = '.';
};
RecordReading ResolveRecordReading(const RecordOptions& options);

// The absolute form of a file named on the command line. Throws
// AnalysisError `failure` + the name when the current folder cannot be
// read ("Cannot open file " for an input, "Cannot create file " for an
// output).
std::filesystem::path AbsolutePath(const std::string& file, std::string_view failure);

// Loads, unscrambles and analyses FILE, named by its full path in messages
// as the window's open dialog names it. Throws AnalysisError, with the
// likely cause of a failure (core/analysis/FailureCause.h).
analysis::AnalysisResult AnalyseResultFile(const std::string& file, const RecordReading& reading);

// Prints a failure as the window would show it on standard error: the
// message by the full-stop rule, beneath it the likely cause when there is
// one, then, when the command knows the file it was working on, a line
// naming it ("Файл: " and the full name) unless the message names it
// already. Characters that would not show, or would act on the terminal,
// are written as escapes (core/text/ErrorText.h). Returns the failure's
// exit status, 1.
int ReportFailure(std::string_view message, std::string_view place = {}, std::string_view cause = {});

// Writes the text to standard error, which is not buffered.
void WriteStandardError(std::string_view text);

// The full name of a file named on the command line (the name as given
// when the current folder cannot be read).
std::string FullName(const std::string& file);

// Writes bytes to standard output unchanged; returns the exit status (1 with
// "Stream write error" reported when they cannot be written, else 0).
int WriteStandardOutput(std::string_view bytes);

// Prints a failure that passed as an exception, as ReportFailure does: in
// the program's own words (analysis::ShowError: "Out of memory", never the
// C++ library's text) and with an AnalysisError's cause.
int ReportException(const std::exception& failure, std::string_view place = {});

}  // namespace telso::cli
