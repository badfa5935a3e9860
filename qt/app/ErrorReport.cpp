/*
 * Turns a message or the exception being handled into display text and hands it to one replaceable
 * reporter, by default a modal message box. ReportCurrentException goes through ReportError for
 * everything but a cancel, so both reach the same reporter.
 */
#include "qt/app/ErrorReport.h"

#include "core/analysis/FailureCause.h"
#include "core/graphics/Exceptions.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>
#include <exception>
#include <string>

namespace telso::app {
namespace {

constexpr qsizetype kLongestUnwrappedPlace = 120;

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowErrorBox(const QString& text, const QString& place) {
  QMessageBox box(QApplication::activeWindow());
  SetUpErrorBox(box, text, place);
  box.exec();
}

PlacedErrorReporter& CurrentReporter() {
  // Built at the first call, so it is ready however early a reporter is set or used.
  static PlacedErrorReporter reporter = ShowErrorBox;
  return reporter;
}

}  // namespace

void SetUpErrorBox(QMessageBox& box, const QString& text, const QString& place) {
  box.setIcon(QMessageBox::Critical);
  box.setWindowTitle(kApplicationTitle);
  // Texts from files and file names are never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  box.setInformativeText(place);
  // Qt creates this label only for non-empty informative text, so the search comes after
  // setInformativeText and finds nothing when the place is empty.
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    informative->setTextFormat(Qt::PlainText);
    // A file name of usual length on one line; only a very long one wraps.
    const QStringList lines = place.split(QLatin1Char('\n'));
    // One line over the limit turns wrapping on for the whole label: a line of 120 stays
    // unwrapped, one of 121 wraps.
    informative->setWordWrap(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
      return line.size() > kLongestUnwrappedPlace;
    }));
  }
  box.setStandardButtons(QMessageBox::Ok);
}

void SetErrorReporter(ErrorReporter reporter) {
  // Tested here because the lambda below is never empty itself and would throw
  // std::bad_function_call when it ran an empty reporter.
  if (!reporter) {
    SetPlacedErrorReporter({});
    return;
  }
  CurrentReporter() = [reporter = std::move(reporter)](const QString& text, const QString&) {
    reporter(text);
  };
}

void SetPlacedErrorReporter(PlacedErrorReporter reporter) {
  CurrentReporter() = reporter ? std::move(reporter) : PlacedErrorReporter(ShowErrorBox);
}

void ReportError(std::string_view message, const QString& place, std::string_view cause) {
  const shell::ErrorMessage report = shell::ErrorMessageFor(message, exporting::ToUtf8(place), cause);
  CurrentReporter()(FromUtf8(report.text), FromUtf8(report.place));
}

void ReportCurrentException(const QString& place) {
  try {
    // Rethrowing lets the handlers sort the exception by type; with none being handled this would
    // end in std::terminate.
    throw;
  } catch (const graphics::EAbort&) {
    // A cancel says nothing.
  } catch (const std::exception& error) {
    const analysis::ShownError shown = analysis::ShowError(error);
    ReportError(shown.message, place, shown.cause);
  } catch (...) {
    ReportError(shell::kUnknownErrorMessage, place);
  }
}

}  // namespace telso::app
