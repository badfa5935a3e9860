// The error report's text, as every window shows it: the message by the
// full-stop rule, with characters that would not show written as "\xHH",
// and beneath it the line naming the file the failed command worked on.
// UTF-8 throughout.
#pragma once

#include <string>
#include <string_view>

namespace telso::shell {

// The caption of the report's message box: the application title.
inline constexpr std::string_view kApplicationTitle = "TELSO.OC.An";

struct ErrorMessage {
  std::string text;   // the message (text::ErrorReportText, text::VisibleText)
  std::string place;  // "Файл: <name>" (text::ErrorPlaceLine); empty without a file
};

// `message`: the error's own message; `fileName`: the file's full name, or
// empty when the command had none yet.
ErrorMessage ErrorMessageFor(std::string_view message, std::string_view fileName = {});

// The message of an error that carries none of its own.
inline constexpr std::string_view kUnknownErrorMessage = "Unknown error";

}  // namespace telso::shell
