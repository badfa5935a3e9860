// The window under a real window manager (openbox on Xvfb), driven with real
// X input (xdotool): the manager keeps Alt+Space for its own menu, so the
// program's window menu must open from its button and from the second
// shortcut; and Save > Chart taken while the pointer rests on a marker,
// with its tooltip up, holds the chart alone.
#include "GifTestSupport.h"
#include "tests/support/ResultFiles.h"
#include "tests/support/WaitUntil.h"

#include "core/analysis/ResultFile.h"
#include "qt/app/Appearance.h"
#include "qt/app/ErrorReport.h"
#include "qt/app/TAboutBox.h"
#include "qt/app/TForm1.h"
#include "qt/chart/LineChart.h"
#include "qt/export/ChartExport.h"
#include "qt/export/ScreenCapture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace telso::app {
namespace {

using telso::test_support::WaitUntil;
using telso::testing::DecodeGif;
using telso::testing::FirstDifference;
using telso::testing::HasSnapshotLayout;
using telso::testing::ReadBytes;
using telso::testing::ReducedSnapshot;

constexpr std::string_view kKey = "qjvxkzmwp";

// Real input through the X server, where the window manager sees it first.
bool XdoTool(const QStringList& arguments) {
  return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}
bool ClickAt(QPoint global) {
  return XdoTool({"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}
bool PointerTo(QPoint global) {
  return XdoTool({"mousemove", QString::number(global.x()), QString::number(global.y())});
}

QString WindowManagerName() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
  xprop.waitForFinished();
  return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

class Dialogs : public exporting::FileDialogs {
 public:
  QString record, saveAs;
  std::optional<QString> GetOpenFileName(QWidget*, exporting::FileDialogState&) override { return record; }
  std::optional<QString> GetSaveFileName(QWidget*, exporting::FileDialogState& state) override {
    state.fileName = saveAs;
    return saveAs;
  }
};

class UnderWindowManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // openbox runs its start-up command once it manages the screen.
    static QTemporaryDir scratch;
    const QString ready = scratch.filePath("openbox-ready");
    manager = new QProcess();
    manager->start(QStringLiteral("openbox"), {"--startup", "touch '" + ready + "'"});
    ASSERT_TRUE(manager->waitForStarted()) << "openbox is not installed";
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(ready); })) << "openbox did not start";
    ASSERT_TRUE(WindowManagerName().contains("window id"));
  }
  static void TearDownTestSuite() {
    manager->terminate();
    manager->waitForFinished();
    delete manager;
  }

  UnderWindowManager()
      : dialogs(std::make_shared<Dialogs>()),
        form({dir.path() + "/", std::string(kKey), dialogs}),
        about([this] { form.EnableData(); }) {
    form.SetAboutBox(&about);
    SetErrorReporter([this](const QString& text) { errors.append(text); });
    QDir(dir.path()).mkdir("Data");
    QDir(dir.path()).mkdir("Results");
    dialogs->record = dir.filePath("Data/record.txt");
    EXPECT_TRUE(
        telso::test_support::WriteResultFile(dialogs->record, telso::testing::RegionalRecord(), kKey));
  }
  ~UnderWindowManager() override { SetErrorReporter({}); }

  void ShowMaximised() {
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_TRUE(WaitUntil([&] { return form.isMaximized(); }));
  }

  QMenu* WindowMenu() { return form.findChild<QMenu*>("WindowMenu"); }
  chart::LineChart* Chart() { return form.findChild<chart::LineChart*>("Chart5sec"); }

  static QProcess* manager;
  QTemporaryDir dir;
  std::shared_ptr<Dialogs> dialogs;
  TForm1 form;
  TAboutBox about;
  QStringList errors;
};

QProcess* UnderWindowManager::manager = nullptr;

TEST_F(UnderWindowManager, TheWindowMenuOpensFromItsButtonAndTheSecondShortcut) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run this test on an X server";
  ShowMaximised();
  auto* button = form.findChild<QToolButton*>("WindowMenuButton");
  ASSERT_NE(button, nullptr);

  // The button runs the menu in a loop of its own: a timer inside it sees
  // the menu and closes it.
  bool seen = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!WindowMenu()->isVisible()) return;
    seen = true;
    WindowMenu()->close();
  });
  watcher.start(10);
  ASSERT_TRUE(ClickAt(button->mapToGlobal(button->rect().center())));
  EXPECT_TRUE(WaitUntil([&] { return seen && !WindowMenu()->isVisible(); })) << "the button";
  watcher.stop();

  ASSERT_TRUE(WaitUntil([&] { return form.isActiveWindow(); }));
  ASSERT_TRUE(XdoTool({"key", "ctrl+alt+space"}));
  ASSERT_TRUE(WaitUntil([&] { return WindowMenu()->isVisible(); })) << "Ctrl+Alt+Space";

  // The way in as a new user takes it: «О программе», then OK by Enter.
  QAction* aboutItem = form.findChild<QAction*>("WindowAbout");
  ASSERT_TRUE(ClickAt(WindowMenu()->mapToGlobal(WindowMenu()->actionGeometry(aboutItem).center())));
  ASSERT_TRUE(WaitUntil([&] { return about.isVisible() && about.isActiveWindow(); }));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  EXPECT_TRUE(WaitUntil([&] { return !about.isVisible(); }));
  EXPECT_TRUE(form.findChild<QAction*>("mmOpen")->isEnabled());
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(UnderWindowManager, ChartSavedWithThePointerOnAMarkerShowsNoTooltipOrHighlight) {
  ShowMaximised();
  form.EnableData();
  form.findChild<QAction*>("mmOpen")->trigger();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  chart::LineChart* chart = Chart();
  ASSERT_TRUE(WaitUntil([&] { return chart->isVisible(); }));
  // Maximised, the chart is larger than designed, and so is its picture.
  ASSERT_GT(chart->width(), 1023);
  ASSERT_GT(chart->height(), 369);

  const QPoint marker = chart->PointPixel(0, 2).toPoint();
  ASSERT_TRUE(PointerTo(chart->mapToGlobal(marker)));
  ASSERT_TRUE(WaitUntil([&] { return QToolTip::isVisible() && chart->HighlightedPoint() == 2; }));
  EXPECT_EQ(QToolTip::text(), chart->PointLabel(0, 2));
  EXPECT_EQ(chart->BottomAxisCaption(), chart->PointLabel(0, 2));

  dialogs->saveAs = dir.filePath("Results/hover");
  form.findChild<QAction*>("mmSaveChart5sec")->trigger();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

  const auto bytes = ReadBytes(dir.filePath("Results/hover.gif").toStdString());
  EXPECT_TRUE(HasSnapshotLayout(bytes, chart->width(), chart->height()));
  const auto decoded = DecodeGif(bytes);
  ASSERT_EQ(decoded.error, "");
  // The chart as it draws itself without tooltip or highlight (the axis
  // title keeps the point's label, as the rules have it).
  EXPECT_EQ(chart->HighlightedPoint(), -1);
  const auto alone = exporting::BitmapFromImage(chart->grab().toImage());
  EXPECT_EQ(FirstDifference(decoded.image, ReducedSnapshot(*alone)), "");
  EXPECT_EQ(chart->BottomAxisCaption(), chart->PointLabel(0, 2));
}

}  // namespace
}  // namespace telso::app

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  telso::app::SetUpAppearance(application);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
