// telso-oc-cli report: the bytes Save > Analysis writes for an unedited
// report of a result file.
#include "analysis/ReportFileBytes.h"
#include "analysis/ResultFile.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"

#include <string>
#include <vector>

namespace telso::cli {
namespace {

int RunReport(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption});
  const RecordOptions options = ParseRecordOptions(line);
  const std::string& file = line.SingleOperand("FILE");
  std::string bytes;
  try {
    const analysis::AnalysisResult result = AnalyseResultFile(file, ResolveRecordReading(options));
    bytes = analysis::ReportFileBytes(std::vector<std::string>(result.report.begin(), result.report.end()));
  } catch (const analysis::AnalysisError& e) {
    return ReportFailure(e.what());
  }
  return WriteStandardOutput(bytes);
}

const CommandRegistrar kReport("report", "report [--key KEY] [--decimal-separator SEP] FILE",
                               RunReport);

}  // namespace
}  // namespace telso::cli
