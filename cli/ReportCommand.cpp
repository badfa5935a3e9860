// telso-oc-cli report: the bytes Save > Analysis writes for an unedited
// report of a result file.
#include "analysis/ResultFile.h"
#include "analysis/Settings.h"
#include "cli/Command.h"
#include "platform/text/ErrorText.h"
#include "platform/text/NumberFormat.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace telso::cli {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct ReportOptions {
  std::optional<std::string> key;
  std::optional<char> decimalSeparator;
  std::string file;
};

ReportOptions ParseReportOptions(const Arguments& args) {
  ReportOptions options;
  bool haveFile = false;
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
    } else if (arg.starts_with("--") && arg.size() > 2) {
      throw UsageError("unknown option " + arg);
    } else if (!haveFile) {
      options.file = arg;
      haveFile = true;
    } else {
      throw UsageError("only one FILE may be given");
    }
  }
  if (!haveFile) throw UsageError("FILE is missing");
  return options;
}

int RunReport(const Arguments& args) {
  const ReportOptions options = ParseReportOptions(args);
  std::string bytes;
  try {
    const std::string key = analysis::ResolveDataKey(options.key, "--key", analysis::RunningProgramDir());
    const char separator = options.decimalSeparator.value_or(text::RegionalDecimalSeparator());
    // The message names the file by its full name, as the window's open dialog gives it.
    const std::string plain =
        analysis::DecodeResultFile(std::filesystem::absolute(options.file), key);
    const analysis::AnalysisResult result = analysis::AnalyseRecord(plain, separator);
    for (const std::string& line : result.report) {
      bytes += line;
      bytes += kLineEnd;
    }
  } catch (const analysis::AnalysisError& e) {
    std::cerr << text::ErrorReportText(e.what()) << "\n";
    return 1;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    std::cerr << text::ErrorReportText("Stream write error") << "\n";
    return 1;
  }
  return 0;
}

const CommandRegistrar kReport("report", "report [--key KEY] [--decimal-separator SEP] FILE",
                               RunReport);

}  // namespace
}  // namespace telso::cli
