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

QSize ToSize(ChartSize s) { return QSize(s.width, s.height); }

int RunChart(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption, "--size", "--output"}, {},
                         {{"-o", "--output"}});
  const RecordOptions options = ParseRecordOptions(line);
  const QSize size = line.Value("--size") ? ToSize(ParseChartSize(*line.Value("--size")))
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
