// telso-oc-cli summary: the overview table of the result files under the
// given files and folders, on standard output; nothing is written to a file.
//
// Files are found as batch finds them (folders recursively, the Data
// dialog's names in any letter case; files named on the command line
// whatever their names) and listed in sorted order. The table shows each
// record's file, tag, subject line, examination line, mean, standard
// deviation, number of wrong answers and the five times, as aligned text
// columns; a failing file shows its message in place of the values. --csv
// prints the batch CSV instead (the rows of the analysed records) and
// reports failing files on standard error. Exit status 1 when any failed.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "core/analysis/FailureCause.h"
#include "core/analysis/Overview.h"
#include "core/analysis/ResultCsv.h"
#include "core/analysis/ResultFolder.h"
#include "core/text/Utf8Path.h"

#include <exception>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace telso::cli {
namespace {

int RunSummary(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption}, {"--csv"});
  const RecordOptions options = ParseRecordOptions(line);
  const bool csvOutput = line.Flag("--csv");
  if (line.Operands().empty()) throw UsageError("PATH is missing");
  // A bad key is reported without a file (the command dispatch's catch).
  const RecordReading reading = ResolveRecordReading(options);

  std::vector<analysis::OverviewRow> rows;
  std::string csv = analysis::ResultCsvStart();
  int failures = 0;
  for (const analysis::FoundFile& found : analysis::CollectResultFiles(line.Operands())) {
    const std::string shown = text::Utf8FromPath(found.path);
    try {
      if (found.error) throw std::runtime_error(*found.error);
      const analysis::AnalysisResult result = AnalyseResultFile(shown, reading);
      rows.push_back(analysis::MakeOverviewRow(found.path, shown, result));
      analysis::AppendResultCsvRow(csv, shown, result, reading.decimalSeparator);
    } catch (const std::exception& e) {
      ++failures;
      const analysis::ShownError error = analysis::ShowError(e);
      rows.push_back(analysis::MakeFailedOverviewRow(found.path, shown, error.message, error.cause));
      if (csvOutput) ReportFailure(shown + ": " + error.message, {}, error.cause);
    }
  }

  if (!csvOutput) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    csv = analysis::OverviewTextTable(rows, order, reading.decimalSeparator);
  }
  const int written = WriteStandardOutput(csv);
  return written != 0 ? written : (failures > 0 ? 1 : 0);
}

const CommandRegistrar kSummary("summary", "summary [--key KEY] [--decimal-separator SEP] [--csv] PATH...",
                                RunSummary);

}  // namespace
}  // namespace telso::cli
