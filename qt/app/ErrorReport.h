// The application's one error report: every error that escapes a command
// ends here and is shown in a message box captioned with the application
// title, with the critical icon and OK; the program then carries on.
//
// The box's text is the message by the full-stop rule
// (core/shell/ErrorMessage.h, as every window shows it), in the program's own
// words (a failed allocation reads "Out of memory"); beneath it the likely
// cause when it is known (a record that does not read, a file that does not
// open: core/analysis/FailureCause.h), then the file the command worked on, when
// it got that far and the message does not name it already: the result file
// of Data, the target of a save. Characters that would not show (control
// characters of a garbled file) appear as "\xHH" escapes in all. A cancel
// (graphics::EAbort) is silent. Tests install their own reporter to collect
// the texts instead of showing boxes.
#pragma once

#include "core/shell/ErrorMessage.h"
#include "qt/export/Utf8String.h"

#include <QString>

#include <functional>
#include <string_view>

class QMessageBox;

namespace telso::app {

inline const QString kApplicationTitle = exporting::FromUtf8(shell::kApplicationTitle);

// Receives the report text, the full-stop rule already applied.
using ErrorReporter = std::function<void(const QString& text)>;
// Receives the text and the lines beneath it: the cause, then the place
// line ("Файл: ..."); empty when there is neither.
using PlacedErrorReporter = std::function<void(const QString& text, const QString& place)>;

// Replaces the reporter; an empty one restores the message box.
void SetErrorReporter(ErrorReporter reporter);
void SetPlacedErrorReporter(PlacedErrorReporter reporter);

// Reports a UTF-8 message; `place` is the file's full name, or empty;
// `cause` the line with the likely cause, or empty.
void ReportError(std::string_view message, const QString& place = {}, std::string_view cause = {});

// Reports the exception being handled; call only inside a catch block.
void ReportCurrentException(const QString& place = {});

// Sets up the message box of a report (not shown), `place` being the lines
// beneath the text; for the reporter and tests.
void SetUpErrorBox(QMessageBox& box, const QString& text, const QString& place);

// Runs a command, reporting whatever escapes it.
template <class Command>
void RunCommand(Command&& command) {
  try {
    command();
  } catch (...) {
    ReportCurrentException();
  }
}

// Runs a command that records in `place` the file it works on once it
// knows it; a failure is reported with that place.
template <class Command>
void RunCommandAt(QString& place, Command&& command) {
  place.clear();
  try {
    command();
  } catch (...) {
    ReportCurrentException(place);
  }
}

}  // namespace telso::app
