/*
 * Turns error messages and caught exceptions into a report and hands it to one replaceable
 * reporter, by default a modal message box. ReportCurrentException sorts out the exception and
 * calls ReportError, which builds the text and the detail lines and passes both to whatever
 * CurrentReporter holds.
 */
#include "app/ErrorReport.h"

#include "analysis/FailureCause.h"
#include "platform/graphics/Exceptions.h"
#include "platform/text/ErrorText.h"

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
  // Being local and static, the reporter is created on first use, so it is ready however early an
  // error is reported.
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
  // Qt creates this inner label only for a non-empty informative text, so the search must follow
  // setInformativeText and may find nothing.
  if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
    informative->setTextFormat(Qt::PlainText);
    // A file name of usual length on one line; only a very long one wraps.
    const QStringList lines = place.split(QLatin1Char('\n'));
    informative->setWordWrap(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
      return line.size() > kLongestUnwrappedPlace;
    }));
  }
  box.setStandardButtons(QMessageBox::Ok);
}

void SetErrorReporter(ErrorReporter reporter) {
  // Wrapped in the lambda below, an empty reporter would look like a set one and throw when
  // called, so it is sorted out first.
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
  const std::string text = telso::text::VisibleText(telso::text::ErrorReportText(message));
  // The details take a view of these bytes, so the array must live until ErrorDetailLines returns.
  const QByteArray name = place.toUtf8();
  const std::string details = telso::text::ErrorDetailLines(
      message, cause, std::string_view(name.constData(), static_cast<std::size_t>(name.size())));
  CurrentReporter()(FromUtf8(text), FromUtf8(details));
}

void ReportCurrentException(const QString& place) {
  try {
    // Throws the exception being handled once more to learn its type; with none in hand this ends
    // the program. The cancel is caught ahead of the general handlers so that it never reaches
    // ReportError.
    throw;
  } catch (const graphics::EAbort&) {
    // A cancel says nothing.
  } catch (const std::exception& error) {
    const analysis::ShownError shown = analysis::ShowError(error);
    ReportError(shown.message, place, shown.cause);
  } catch (...) {
    ReportError("Unknown error", place);
  }
}

}  // namespace telso::app
