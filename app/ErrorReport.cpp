#include "app/ErrorReport.h"

#include "platform/graphics/Exceptions.h"
#include "platform/text/ErrorText.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <string>

namespace telso::app {
namespace {

void ShowErrorBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

ErrorReporter& CurrentReporter() {
  static ErrorReporter reporter = ShowErrorBox;
  return reporter;
}

}  // namespace

void SetErrorReporter(ErrorReporter reporter) {
  CurrentReporter() = reporter ? std::move(reporter) : ErrorReporter(ShowErrorBox);
}

void ReportError(std::string_view message) {
  const std::string text = telso::text::ErrorReportText(message);
  CurrentReporter()(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void ReportCurrentException() {
  try {
    throw;
  } catch (const graphics::EAbort&) {
    // A cancel says nothing.
  } catch (const std::exception& error) {
    ReportError(error.what());
  } catch (...) {
    ReportError("Unknown error");
  }
}

}  // namespace telso::app
