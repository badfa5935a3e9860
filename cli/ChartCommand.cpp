// telso-oc-cli chart: the solving-time chart of a result file as the window
// shows it, drawn without a screen and written as a GIF file through the
// same encoder as Save > Chart.
#include "analysis/ResultFile.h"
#include "analysis/Settings.h"
#include "cli/Command.h"
#include "export/ChartExport.h"
#include "export/ChartFill.h"
#include "platform/text/ErrorText.h"
#include "platform/text/NumberFormat.h"

#include <QApplication>
#include <QFile>

#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace telso::cli {
namespace {

// Larger pictures would not be a chart anyone reads, only a lot of memory.
constexpr int kMaxChartSide = 16384;

// The two optionals stay empty when their options are absent, so RunChart can tell "not given"
// from any value and fall back; size instead starts at the chart's default.
struct ChartOptions {
  std::optional<std::string> key;
  std::optional<char> decimalSeparator;
  QSize size{exporting::kChart5secWidth, exporting::kChart5secHeight};
  std::string file;
  std::string output;
};

// The end check makes the whole text count: "369x2" stops at the "x" and is refused. Empty text
// and numbers too large for int come back as errors, and "-5" parses but fails the lower bound.
int ParseSide(std::string_view text, const std::string& whole) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxChartSide) {
    throw UsageError("--size must be WxH with sides from 1 to " + std::to_string(kMaxChartSide) +
                     ", not " + whole);
  }
  return value;
}

// Splits at the first "x", so "800x600" gives 800 and 600, while "800x" leaves an empty second
// side that ParseSide refuses.
QSize ParseSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size must be WxH, not " + text);
  const std::string_view all(text);
  return {ParseSide(all.substr(0, x), text), ParseSide(all.substr(x + 1), text)};
}

ChartOptions ParseChartOptions(const Arguments& args) {
  ChartOptions options;
  bool haveFile = false;
  bool haveOutput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i onto the value, so the loop's own step then passes it. The value is taken even if it
    // begins with "-".
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--key") {
      options.key = value();
    } else if (arg == "--decimal-separator") {
      const std::string& sep = value();
      // The size is counted in bytes, so a separator that takes several bytes in UTF-8 is refused.
      if (sep.size() != 1) throw UsageError("--decimal-separator must be a single character");
      options.decimalSeparator = sep[0];
    } else if (arg == "--size") {
      options.size = ParseSize(value());
    } else if (arg == "-o" || arg == "--output") {
      options.output = value();
      haveOutput = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      throw UsageError("unknown option " + arg);
    } else if (!haveFile) {
      options.file = arg;
      haveFile = true;
    } else {
      throw UsageError("only one FILE may be given");
    }
  }
  if (!haveFile) throw UsageError("FILE is missing");
  if (!haveOutput) throw UsageError("-o OUT.gif is missing");
  return options;
}

int RunChart(const Arguments& args) {
  // Parsed outside the try block, so a UsageError reaches the caller instead of becoming exit
  // status 1 here.
  const ChartOptions options = ParseChartOptions(args);
  try {
    const std::string key = analysis::ResolveDataKey(options.key, "--key", analysis::RunningProgramDir());
    const char separator = options.decimalSeparator.value_or(text::RegionalDecimalSeparator());
    // Messages name files by their full names, as the window's dialogs give them.
    const std::string plain = analysis::DecodeResultFile(std::filesystem::absolute(options.file), key);
    const analysis::AnalysisResult result = analysis::AnalyseRecord(plain, separator);
    // Qt needs an application object before it can draw text. Declared before the picture, it is
    // also destroyed after it.
    const auto application = exporting::MakeToolApplication();
    const auto picture = exporting::RenderChart5sec(result, separator, options.size);
    exporting::SaveSnapshotGif(QFile::decodeName(std::filesystem::absolute(options.output).c_str()),
                               *picture);
  } catch (const std::exception& e) {
    std::cerr << text::ErrorReportText(e.what()) << "\n";
    return 1;
  }
  return 0;
}

// Constructed during static initialisation, which ties the command name and usage text to
// RunChart.
const CommandRegistrar kChart("chart",
                              "chart [--key KEY] [--decimal-separator SEP] [--size WxH] FILE -o OUT.gif",
                              RunChart);

}  // namespace
}  // namespace telso::cli
