// The bytes of a saved analysis report: each Windows-1251 line followed by
// CR LF (the last one too), no header and no byte-order mark. Save > Analysis
// writes an unedited report so, and the report command prints it so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace telso::analysis {

inline constexpr std::string_view kReportLineEnd = "\r\n";

inline std::string ReportFileBytes(const std::vector<std::string>& cp1251Lines) {
  std::string bytes;
  for (const auto& line : cp1251Lines) {
    bytes += line;
    bytes += kReportLineEnd;
  }
  return bytes;
}

}  // namespace telso::analysis
