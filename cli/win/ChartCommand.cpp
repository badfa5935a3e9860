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

// Larger pictures would not be a chart anyone reads, only a lot of memory.
constexpr int kMaxChartSide = 16384;

int ParseSide(std::string_view text, const std::string& whole) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxChartSide) {
    throw UsageError("--size must be WxH with sides from 1 to " + std::to_string(kMaxChartSide) + ", not " +
                     whole);
  }
  return value;
}

chart::Size ParseSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size must be WxH, not " + text);
  const std::string_view all(text);
  return {ParseSide(all.substr(0, x), text), ParseSide(all.substr(x + 1), text)};
}

int RunChart(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption, "--size", "--output"}, {},
                         {{"-o", "--output"}});
  const RecordOptions options = ParseRecordOptions(line);
  const chart::Size size = line.Value("--size") ? ParseSize(*line.Value("--size"))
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
