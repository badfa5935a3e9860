/*
 * Wraps event delivery in a catch-all: an exception from a handler is reported, and false is
 * returned for that event.
 */
#include "app/TApplication.h"

#include "app/Appearance.h"
#include "app/ErrorReport.h"

namespace telso::app {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(kApplicationTitle);
  SetUpAppearance(*this);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

}  // namespace telso::app
