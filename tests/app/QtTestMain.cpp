// Widget tests need an application object before the first widget, with
// the language and the font the program gives its own.
#include "qt/app/Appearance.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  telso::app::SetUpAppearance(application);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
