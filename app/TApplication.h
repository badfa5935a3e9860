// The application object: catches whatever an event handler lets escape and
// hands it to the error report, so the program carries on.
#pragma once

#include <QApplication>

namespace telso::app {

class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace telso::app
