// The application object: catches whatever an event handler lets escape and
// hands it to the error report, so the program carries on. Every window and
// dialog it shows takes the keys as it appears (ActivateShownWindows).
#pragma once

#include <QApplication>

namespace telso::app {

// Makes each window and dialog take the keyboard when it is shown, as a
// window manager would hand it over; without one, keys would go on to the
// window below until the new one is clicked. Menus and tooltips keep theirs.
void ActivateShownWindows(QApplication& application);

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace telso::app
