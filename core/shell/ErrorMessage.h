// The error report's text, as every window shows it: the message by the
// full-stop rule, with characters that would not show written as "\xHH",
// and beneath it the likely cause when it is known, then the line naming the
// file the failed command worked on unless the message names it already.
// UTF-8 throughout.
#pragma once

#include <string>
#include <string_view>

namespace telso::shell {

// The caption of the report's message box: the application title.
inline constexpr std::string_view kApplicationTitle = "TELSO.OC.An";

struct ErrorMessage {
  std::string text;   // the message (text::ErrorReportText, text::VisibleText)
  std::string place;  // the cause, then "Файл: <name>" (text::ErrorDetailLines); may be empty
};

// `message`: the error's own message; `fileName`: the file's full name, or
// empty when the command had none yet; `cause`: the likely cause
// (core/analysis/FailureCause.h), or empty.
ErrorMessage ErrorMessageFor(std::string_view message, std::string_view fileName = {},
                             std::string_view cause = {});

// The message of an error that carries none of its own.
inline constexpr std::string_view kUnknownErrorMessage = "Unknown error";

}  // namespace telso::shell
