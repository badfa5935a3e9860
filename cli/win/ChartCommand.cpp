// telso-oc-cli chart on Windows: the solving-time chart of a result file
// painted by GDI into a memory bitmap, as the Windows window draws it, and
// written as a GIF file through the same encoder as Save > Chart.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "core/analysis/ResultFile.h"
#include "core/gif/GIFImage.h"
#include "core/text/Utf8Path.h"
#include "win/Chart5sec.h"

#include <charconv>
#include <exception>
#include <filesystem>
#include <string>

namespace telso::cli {
namespace {

chart::Size ToSize(ChartSize s) { return {s.width, s.height}; }

int RunChart(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption, "--size", "--output"}, {},
                         {{"-o", "--output"}});
  const RecordOptions options = ParseRecordOptions(line);
  const chart::Size size = line.Value("--size") ? ToSize(ParseChartSize(*line.Value("--size")))
                                                : chart::Size{win::kChart5secWidth, win::kChart5secHeight};
  const std::string& file = line.SingleOperand("FILE");
  const std::string output = line.Required("--output", "-o OUT.gif");
  std::string place;  // the file being read, then the one being written
  try {
    const RecordReading reading = ResolveRecordReading(options);
    place = FullName(file);
    const analysis::AnalysisResult result = AnalyseResultFile(file, reading);
    const auto picture = win::RenderChart5sec(result, reading.decimalSeparator, size);
    place = FullName(output);
    // As Save > Chart: one frame reduced to 256 colours, saved atomically.
    gif::TGIFImage image;
    image.Assign(picture.get());
    image.SaveToFile(text::PathFromUtf8(output));
  } catch (const std::exception& e) {
    return ReportFailure(e.what(), place);
  }
  return 0;
}

const CommandRegistrar kChart("chart",
                              "chart [--key KEY] [--decimal-separator SEP] [--size WxH] FILE -o OUT.gif",
                              RunChart);

}  // namespace
}  // namespace telso::cli
