/*
 * Keeps the program running when an exception leaves an event handler, and keeps the keyboard with
 * one of its windows. notify wraps Qt's event delivery, so whatever a handler throws ends in the
 * error report rather than in the event loop. The constructor installs one event filter on the
 * application object, which sees the Show and Hide events of widgets and moves the activation
 * accordingly.
 */
#include "qt/app/TApplication.h"

#include "qt/app/Appearance.h"
#include "qt/app/ErrorReport.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace telso::app {
namespace {

class WindowActivator : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool shown = event->type() == QEvent::Show;
    if (!shown && event->type() != QEvent::Hide) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    const Qt::WindowType type = widget->windowType();
    if (!widget->isWindow() || (type != Qt::Window && type != Qt::Dialog)) return false;
    if (shown) {
      widget->activateWindow();
    } else if (QApplication::activeWindow() == widget || QApplication::activeWindow() == nullptr) {
      // The keys go back to a window that is left, the one it belongs to first.
      QWidget* owner = widget->parentWidget() != nullptr ? widget->parentWidget()->window() : nullptr;
      // Waits until the Hide event is over, since the window can still count as active during it
      // and another may take the keys meanwhile. QPointer turns null if the owner is destroyed
      // first.
      QTimer::singleShot(0, this, [owner = QPointer<QWidget>(owner)] {
        if (QApplication::activeWindow() != nullptr) return;
        QWidget* next = owner != nullptr && owner->isVisible() ? owner.data() : nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
          if (next == nullptr && window->isVisible() && window->windowType() == Qt::Window) next = window;
        }
        if (next != nullptr) next->activateWindow();
      });
    }
    return false;
  }
};

}  // namespace

void ActivateShownWindows(QApplication& application) {
  application.installEventFilter(new WindowActivator(&application));
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(kApplicationTitle);
  SetUpAppearance(*this);
  ActivateShownWindows(*this);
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
