/*
 * Turns an error message, or the exception being handled, into one text and one place line, and
 * hands both to a single replaceable reporter. ReportCurrentException finds the message and calls
 * ReportError, which converts it and calls whatever CurrentReporter holds; by default that is
 * ShowErrorBox, which blocks until the box is closed.
 */
#include "app/ErrorReport.h"

#include "platform/graphics/Exceptions.h"
#include "platform/text/ErrorText.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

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

// Set to the message box on the first call, so the setters and ReportError can use it at any point
// of start-up.
PlacedErrorReporter& CurrentReporter() {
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
  // Qt makes this label only for a non-empty informative text, so the search follows
  // setInformativeText and finds nothing in a new box with an empty place.
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    informative->setTextFormat(Qt::PlainText);
    // A file name of usual length on one line; only a very long one wraps.
    informative->setWordWrap(place.size() > kLongestUnwrappedPlace);
  }
  box.setStandardButtons(QMessageBox::Ok);
}

void SetErrorReporter(ErrorReporter reporter) {
  if (!reporter) {
    SetPlacedErrorReporter({});
    return;
  }
  // Adapts a text-only reporter to the two-argument form by dropping the place.
  CurrentReporter() = [reporter = std::move(reporter)](const QString& text, const QString&) {
    reporter(text);
  };
}

void SetPlacedErrorReporter(PlacedErrorReporter reporter) {
  CurrentReporter() = reporter ? std::move(reporter) : PlacedErrorReporter(ShowErrorBox);
}

void ReportError(std::string_view message, const QString& place) {
  const std::string text = telso::text::VisibleText(telso::text::ErrorReportText(message));
  const QByteArray name = place.toUtf8();
  const std::string placeLine =
      telso::text::ErrorPlaceLine(std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
  CurrentReporter()(FromUtf8(text), FromUtf8(placeLine));
}

void ReportCurrentException(const QString& place) {
  try {
    // Rethrows the active exception to sort it by type; EAbort is tested first, so a cancel is not
    // reported.
    throw;
  } catch (const graphics::EAbort&) {
    // A cancel says nothing.
  } catch (const std::exception& error) {
    ReportError(error.what(), place);
  } catch (...) {
    ReportError("Unknown error", place);
  }
}

}  // namespace telso::app
