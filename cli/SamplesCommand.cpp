// telso-oc-cli samples: writes the sample result files (scrambled with the
// DataKey setting, or --key) into a folder, e.g. the Data folder beside the
// program.
#include "analysis/ResultFile.h"
#include "analysis/SampleRecords.h"
#include "analysis/Settings.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "platform/text/Utf8Path.h"

#include <filesystem>
#include <optional>
#include <string>

namespace telso::cli {
namespace {

int RunSamples(const Arguments& args) {
  std::optional<std::string> key;
  std::optional<std::string> dir;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--key") {
      if (i + 1 >= args.size()) throw UsageError("--key needs a value");
      key = args[++i];
    } else if (args[i].starts_with("--") && args[i].size() > 2) {
      throw UsageError("unknown option " + args[i]);
    } else if (!dir) {
      dir = args[i];
    } else {
      throw UsageError("only one DIR may be given");
    }
  }
  if (!dir) throw UsageError("DIR is missing");
  try {
    const std::string dataKey = analysis::ResolveDataKey(key, "--key", analysis::RunningProgramDir());
    std::error_code ec;
    std::filesystem::create_directories(text::PathFromUtf8(*dir), ec);
    analysis::WriteSampleResultFiles(text::PathFromUtf8(*dir), dataKey);
  } catch (const analysis::AnalysisError& e) {
    return ReportFailure(e.what());
  }
  return 0;
}

const CommandRegistrar kSamples("samples", "samples [--key KEY] DIR", RunSamples);

}  // namespace
}  // namespace telso::cli
