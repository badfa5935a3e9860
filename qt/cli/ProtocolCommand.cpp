// telso-oc-cli protocol: the examination protocol of a result file (heading,
// chart, report, footer; qt/export/ProtocolPage.h) as a one-page PDF file, the
// page Save > Protocol writes for the record as opened.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/OutputFiles.h"
#include "cli/QtCommands.h"
#include "core/analysis/ResultFile.h"
#include "core/text/Utf8Path.h"
#include "qt/export/ChartExport.h"
#include "qt/export/FileSystemPath.h"
#include "qt/export/ProtocolPage.h"

#include <QApplication>

#include <exception>
#include <filesystem>
#include <string>

namespace telso::cli {
namespace {

int RunProtocol(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption, "--output"}, {}, {{"-o", "--output"}});
  const RecordOptions options = ParseRecordOptions(line);
  const std::string& file = line.SingleOperand("FILE");
  const std::string output = line.Required("--output", "-o OUT.pdf");
  std::string place;  // the file being read, then the one being written
  try {
    // The output's name as given, byte for byte.
    const std::filesystem::path target = AbsolutePath(output, "Cannot create file ");
    RefuseToReplaceInput(target, text::PathFromUtf8(file));
    const RecordReading reading = ResolveRecordReading(options);
    place = FullName(file);
    const analysis::AnalysisResult result = AnalyseResultFile(file, reading);
    const auto application = exporting::MakeToolApplication();
    const exporting::ProtocolContent protocol = exporting::ProtocolOfRecord(
        result, reading.decimalSeparator, exporting::FromFileSystemPath(text::PathFromUtf8(file)));
    place = FullName(output);
    exporting::SaveProtocolPdf(target, {&protocol, 1});
  } catch (const std::exception& e) {
    return ReportException(e, place);
  }
  return 0;
}

const CommandRegistrar kProtocol(std::string(UsageName(kProtocolUsage)), std::string(kProtocolUsage),
                                 RunProtocol);

}  // namespace
}  // namespace telso::cli
