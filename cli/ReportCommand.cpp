// telso-oc-cli report: the bytes Save > Analysis writes for an unedited
// report of a result file.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "core/analysis/ReportFileBytes.h"
#include "core/analysis/ResultFile.h"

#include <string>
#include <vector>

namespace telso::cli {
namespace {

int RunReport(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption});
  const RecordOptions options = ParseRecordOptions(line);
  const std::string& file = line.SingleOperand("FILE");
  // A bad key is reported without a file (the command dispatch's catch): it
  // is not the file's fault.
  const RecordReading reading = ResolveRecordReading(options);
  std::string bytes;
  try {
    const analysis::AnalysisResult result = AnalyseResultFile(file, reading);
    bytes = analysis::ReportFileBytes(std::vector<std::string>(result.report.begin(), result.report.end()));
  } catch (const analysis::AnalysisError& e) {
    return ReportException(e, FullName(file));
  }
  return WriteStandardOutput(bytes);
}

const CommandRegistrar kReport("report", "report [--key KEY] [--decimal-separator SEP] FILE", RunReport);

}  // namespace
}  // namespace telso::cli
