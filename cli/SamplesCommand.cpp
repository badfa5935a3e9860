// telso-oc-cli samples: writes the sample result files (scrambled with the
// DataKey setting, or --key) into a folder, e.g. the Data folder beside the
// program.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "core/analysis/Settings.h"
#include "core/text/Utf8Path.h"

#include <filesystem>
#include <optional>
#include <string>

namespace telso::cli {
namespace {

int RunSamples(const Arguments& args) {
  const CommandLine line(args, {kKeyOption});
  const std::optional<std::string> key = ParseRecordOptions(line).key;
  const std::string& dir = line.SingleOperand("DIR");
  try {
    const std::string dataKey = analysis::ResolveDataKey(key, "--key", analysis::RunningProgramDir());
    std::error_code ec;
    std::filesystem::create_directories(text::PathFromUtf8(dir), ec);
    analysis::WriteSampleResultFiles(text::PathFromUtf8(dir), dataKey);
  } catch (const analysis::AnalysisError& e) {
    return ReportFailure(e.what());
  }
  return 0;
}

const CommandRegistrar kSamples("samples", "samples [--key KEY] DIR", RunSamples);

}  // namespace
}  // namespace telso::cli
