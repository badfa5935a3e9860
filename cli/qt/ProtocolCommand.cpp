// telso-oc-cli protocol: the examination protocol of a result file (heading,
// chart, report, footer; export/ProtocolPage.h) as a one-page PDF file, the
// page Save > Protocol writes for the record as opened.
#include "analysis/ResultFile.h"
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "export/ChartExport.h"
#include "export/ProtocolPage.h"

#include <QApplication>
#include <QFile>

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
  try {
    const RecordReading reading = ResolveRecordReading(options);
    const analysis::AnalysisResult result = AnalyseResultFile(file, reading);
    const auto application = exporting::MakeToolApplication();
    const exporting::ProtocolContent protocol = exporting::ProtocolOfRecord(
        result, reading.decimalSeparator, QFile::decodeName(std::filesystem::path(file).c_str()));
    exporting::SaveProtocolPdf(QFile::decodeName(std::filesystem::absolute(output).c_str()), {&protocol, 1});
  } catch (const std::exception& e) {
    return ReportException(e);
  }
  return 0;
}

const CommandRegistrar kProtocol("protocol", "protocol [--key KEY] [--decimal-separator SEP] FILE -o OUT.pdf",
                                 RunProtocol);

}  // namespace
}  // namespace telso::cli
