// The application's one error report: every error that escapes a command
// ends here and is shown in a message box captioned with the application
// title, with the critical icon and OK; the program then carries on.
//
// The text follows the full-stop rule (platform/text/ErrorText.h). A
// cancel (graphics::EAbort) is silent. Tests install their own reporter to
// collect the texts instead of showing boxes.
#pragma once

#include <QString>

#include <functional>
#include <string_view>

namespace telso::app {

inline const QString kApplicationTitle = QStringLiteral("TELSO.OC.An");

// Receives the report text, the full-stop rule already applied.
using ErrorReporter = std::function<void(const QString& text)>;

// Replaces the reporter; an empty one restores the message box.
void SetErrorReporter(ErrorReporter reporter);

// Reports a UTF-8 message.
void ReportError(std::string_view message);

// Reports the exception being handled; call only inside a catch block.
void ReportCurrentException();

// Runs a command, reporting whatever escapes it.
template <class Command>
void RunCommand(Command&& command) {
  try {
    command();
  } catch (...) {
    ReportCurrentException();
  }
}

}  // namespace telso::app
