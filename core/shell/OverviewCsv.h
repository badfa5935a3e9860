// The overview as a CSV file: exactly what `telso-oc-cli summary --csv
// <ProgramDir>Data` prints (core/analysis/ResultCsv.h: UTF-8 with a byte-order
// mark, ";" between fields, the decimal separator the records are read
// with), one row per record under the Data folder that is analysed without
// error, in path order, each file named by its full path. Failing files
// have no row.
#pragma once

#include <string>
#include <string_view>

namespace telso::shell {

inline constexpr std::string_view kOverviewCsvName = "Обзор данных.csv";
inline constexpr std::string_view kCsvExtension = ".csv";

// `dataFolder`: UTF-8; `dataKey`: a valid key.
std::string OverviewCsv(std::string_view dataFolder, std::string_view dataKey, char decimalSeparator);

// ProgramDir + "Results" + separator + kOverviewCsvName.
std::string ProposedOverviewCsvPath(std::string_view programDir);
// The chosen name with ".csv" appended unless it ends in ".csv" in any case.
std::string WithCsvExtension(std::string_view chosen);

}  // namespace telso::shell
