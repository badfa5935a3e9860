// The subjects' table as CSV, one row per analysed record.
//
// UTF-8 with a byte-order mark, ";" between fields, CR LF after every row, a
// header row first. Fields holding ";", '"', CR or LF are quoted, with '"'
// doubled. Numbers use the given decimal separator in their shortest form
// that reads back exactly. Record texts that a spreadsheet program would run
// as a formula (starting with "=", "+", "-", "@", a tab or a CR) get a
// leading apostrophe, which such programs show as text; numbers such as an
// answer of -16 stay numbers.
//
// Columns: file, tag, subject, mean, sd, time1-5, answer1-5, key1-5 (the
// trimmed fields) and correct1-5 (1 when the point is green, else 0).
#pragma once

#include "core/analysis/AnalysisResult.h"

#include <string>
#include <string_view>

namespace telso::analysis {

// The byte-order mark and the header row.
std::string ResultCsvStart();

// Appends the row of one record, with `file` as it is to be shown: a byte
// of it that is not part of valid UTF-8 (a file name in another encoding)
// appears as "\xHH", so that the table is valid UTF-8 whatever the names.
void AppendResultCsvRow(std::string& csv, std::string_view file, const AnalysisResult& result,
                        char decimalSeparator);

// The bytes with every one that is not part of valid UTF-8 as "\xHH".
std::string ShowAsUtf8(std::string_view bytes);

// A number as the table writes it: the shortest text that reads back as the
// same double, with `decimalSeparator` in place of the full stop.
std::string ShortestNumberText(double value, char decimalSeparator);

}  // namespace telso::analysis
