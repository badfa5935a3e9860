// The text of the error report: what the user reads in the error message box
// (and what the command-line tool prints on standard error).
//
// A report has three parts: the message itself, a line with its likely
// cause when the program can tell it, and a line naming the place the
// failed command worked on (the file a record was read from, or the file a
// save was to write). All are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace telso::text {

// The message with a full stop appended when its last byte sorts after '.'
// (compared as an unsigned byte, which keeps UTF-8 multi-byte endings on the
// "after" side). An empty message, or one ending in '.' or a lower byte,
// comes back unchanged.
std::string ErrorReportText(std::string_view message);

// The text with every character that would show as nothing or as a
// missing-glyph box written as a visible escape "\xHH": the C0 controls
// (NUL, tab and the line breaks too), DEL and the C1 controls (U+0080 to
// U+009F, the code point of the one unassigned Windows-1251 byte among
// them), and each byte that is not part of well-formed UTF-8. The
// characters that change the direction of the text around them (the
// bidirectional marks, embeddings, overrides and isolates, U+061C, U+200E,
// U+200F, U+202A to U+202E, U+2066 to U+2069) are written "\uHHHH", so that a
// name cannot reorder the line it stands in. Every other character, the
// backslash included, stays as it is.
std::string VisibleText(std::string_view utf8);

// "Файл: " and the file's full name as VisibleText shows it; empty for an
// empty name.
std::string ErrorPlaceLine(std::string_view fileName);

// The lines the report shows beneath the message, joined by "\n" and
// without a final one: the likely cause (as VisibleText shows it) when there
// is one, then the place line, which is left out when the message names
// that file already ("Cannot open file %s"). Empty when neither is shown.
std::string ErrorDetailLines(std::string_view message, std::string_view cause, std::string_view fileName);

}  // namespace telso::text
