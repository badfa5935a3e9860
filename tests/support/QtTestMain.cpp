// Widget tests need an application object before the first widget. The
// window's tests (built with TELSO_TEST_APPEARANCE) also get the language and
// the font the program gives its own.
#ifdef TELSO_TEST_APPEARANCE
#include "qt/app/Appearance.h"
#endif

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
#ifdef TELSO_TEST_APPEARANCE
  telso::app::SetUpAppearance(application);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
