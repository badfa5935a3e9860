// telso-oc-cli chart: the solving-time chart of a result file as the window
// shows it, drawn without a screen and written as a GIF file through the
// same encoder as Save > Chart.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/OutputFiles.h"
#include "cli/QtCommands.h"
#include "core/analysis/ResultFile.h"
#include "core/text/Utf8Path.h"
#include "qt/export/ChartExport.h"
#include "qt/export/ChartFill.h"

#include <QApplication>
#include <QFile>

#include <charconv>
#include <exception>
#include <filesystem>
#include <new>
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

QSize ParseSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size must be WxH, not " + text);
  const std::string_view all(text);
  return {ParseSide(all.substr(0, x), text), ParseSide(all.substr(x + 1), text)};
}

int RunChart(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption, "--size", "--output"}, {},
                         {{"-o", "--output"}});
  const RecordOptions options = ParseRecordOptions(line);
  const QSize size = line.Value("--size") ? ParseSize(*line.Value("--size"))
                                          : QSize(exporting::kChart5secWidth, exporting::kChart5secHeight);
  const std::string& file = line.SingleOperand("FILE");
  const std::string output = line.Required("--output", "-o OUT.gif");
  std::string place;  // the file being read, then the one being written
  try {
    // The output's name as given, byte for byte.
    const std::filesystem::path target = AbsolutePath(output, "Cannot create file ");
    place = FullName(output);
    RefuseToReplaceInput(target, text::PathFromUtf8(file));
    place.clear();
    const RecordReading reading = ResolveRecordReading(options);
    place = FullName(file);
    const analysis::AnalysisResult result = AnalyseResultFile(file, reading);
    const auto application = exporting::MakeToolApplication();
    const auto picture = exporting::RenderChart5sec(result, reading.decimalSeparator, size);
    place = FullName(output);
    exporting::SaveSnapshotGif(target, *picture);
  } catch (const std::exception& e) {
    return ReportException(e, place);
  }
  return 0;
}

const CommandRegistrar kChart(std::string(UsageName(kChartUsage)), std::string(kChartUsage), RunChart);

}  // namespace
}  // namespace telso::cli
