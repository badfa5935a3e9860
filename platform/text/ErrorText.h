// The text of the error report: what the user reads in the error message box
// (and what the command-line tool prints on standard error).
#pragma once

#include <string>
#include <string_view>

namespace telso::text {

// The message with a full stop appended when its last byte sorts after '.'
// (compared as an unsigned byte, which keeps UTF-8 multi-byte endings on the
// "after" side). An empty message, or one ending in '.' or a lower byte,
// comes back unchanged.
std::string ErrorReportText(std::string_view message);

}  // namespace telso::text
