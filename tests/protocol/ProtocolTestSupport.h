// Records and expectations shared by the protocol tests.
#pragma once

#include "core/analysis/AnalysisResult.h"
#include "core/text/Cp1251.h"

#include <string>
#include <vector>

namespace telso::testing {

// A page's text holds `lines` exactly, one under the other, all indented
// alike (the page margin); empty lines stand for empty lines.
inline bool HoldsLinesExactly(const std::vector<std::string>& page, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i + lines.size() <= page.size(); ++i) {
    const std::string& first = page[i];
    if (first.size() < lines[0].size() ||
        first.compare(first.size() - lines[0].size(), std::string::npos, lines[0]) != 0) {
      continue;
    }
    const std::string indent = first.substr(0, first.size() - lines[0].size());
    if (indent.find_first_not_of(' ') != std::string::npos) continue;
    bool all = true;
    for (std::size_t k = 0; k < lines.size() && all; ++k) {
      all = page[i + k] == (lines[k].empty() ? std::string() : indent + lines[k]);
    }
    if (all) return true;
  }
  return false;
}

// The report lines of an analysis as UTF-8, without trailing spaces (which
// a page cannot show).
inline std::vector<std::string> ReportLinesOf(const analysis::AnalysisResult& result) {
  std::vector<std::string> lines;
  for (const auto& line : result.report) {
    std::string utf8 = text::Cp1251ToUtf8(line);
    while (!utf8.empty() && utf8.back() == ' ') utf8.pop_back();
    lines.push_back(utf8);
  }
  return lines;
}

}  // namespace telso::testing
