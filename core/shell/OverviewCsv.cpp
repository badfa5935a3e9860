/*
 * Builds the overview's CSV text in memory and proposes or completes the name of the file to hold
 * it. Each file found is decoded, analysed and appended in turn to a text that begins with
 * ResultCsvStart.
 */
#include "core/shell/OverviewCsv.h"

#include "core/analysis/ResultCsv.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/ResultFolder.h"
#include "core/shell/ProposedFiles.h"
#include "core/text/Utf8Path.h"

#include <algorithm>
#include <cctype>
#include <exception>

namespace telso::shell {

std::string OverviewCsv(std::string_view dataFolder, std::string_view dataKey, char decimalSeparator) {
  std::string csv = analysis::ResultCsvStart();
  for (const analysis::FoundFile& found : analysis::CollectResultFiles({std::string(dataFolder)})) {
    if (found.error) continue;
    // The try block sits inside the loop, so one bad record does not end the table. The row is
    // appended only after decoding and analysis have succeeded.
    try {
      const std::string plain = analysis::DecodeResultFile(found.path, std::string(dataKey));
      const analysis::AnalysisResult result = analysis::AnalyseRecord(plain, decimalSeparator);
      analysis::AppendResultCsvRow(csv, text::Utf8FromPath(found.path), result, decimalSeparator);
    } catch (const std::exception&) {
      // As the command-line tool's table, a failing file has no row.
    }
  }
  return csv;
}

std::string ProposedOverviewCsvPath(std::string_view programDir) {
  return ResultsFolder(programDir) + kPathSeparator + std::string(kOverviewCsvName);
}

std::string WithCsvExtension(std::string_view chosen) {
  std::string name(chosen);
  // The length test must come first, or the iterator would start before a name shorter than the
  // extension. "Report.CSV" stays as it is, while "Report" becomes "Report.csv".
  const bool has =
      name.size() >= kCsvExtension.size() &&
      std::equal(
          kCsvExtension.begin(), kCsvExtension.end(), name.end() - kCsvExtension.size(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          });
  if (!has) name += kCsvExtension;
  return name;
}

}  // namespace telso::shell
