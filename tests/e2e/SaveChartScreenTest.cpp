// Save > Chart in a real window on an X server (run under Xvfb): the GIF
// holds what the screen shows over the chart's client area once the save
// dialog has closed, reduced by the encoder, in the snapshot layout.
#include "GifTestSupport.h"
#include "tests/support/ResultFiles.h"
#include "tests/support/WaitUntil.h"

#include "core/analysis/ResultFile.h"
#include "qt/app/ErrorReport.h"
#include "qt/app/TAboutBox.h"
#include "qt/app/TApplication.h"
#include "qt/app/TForm1.h"
#include "qt/chart/LineChart.h"
#include "qt/export/ChartExport.h"
#include "qt/export/Cp1251String.h"
#include "qt/export/ScreenCapture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace telso::app {
namespace {

using telso::test_support::WaitUntil;
using telso::testing::CountColours;
using telso::testing::DecodeGif;
using telso::testing::FirstDifference;
using telso::testing::HasSnapshotLayout;
using telso::testing::ReadBytes;
using telso::testing::ReducedSnapshot;

constexpr std::string_view kKey = "qjvxkzmwp";
const QColor kDialogColour(255, 0, 255);
const QColor kOverlayColour(30, 144, 255);

QImage GrabScreen(const QRect& rect) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

bool ScreenShows(const QRect& rect, const QColor& colour) {
  const QImage pixels = GrabScreen(rect);
  if (pixels.isNull()) return false;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) {
      if (pixels.pixel(x, y) != colour.rgb()) return false;
    }
  }
  return true;
}

int CountColour(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour.rgb();
  }
  return count;
}

// A plain window of one colour, shown on top at a screen rectangle.
class ColourWindow : public QWidget {
 public:
  ColourWindow(const QColor& colour, const QRect& geometry)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
    setAutoFillBackground(true);
    setGeometry(geometry);
  }
};

// The open dialog gives the record; the save dialog is a real window over
// the chart that is on the screen until the dialog returns.
class ScreenDialogs : public exporting::FileDialogs {
 public:
  QString record;
  QString saveAs;
  QRect dialogGeometry;
  bool dialogWasOnScreen = false;

  std::optional<QString> GetOpenFileName(QWidget*, exporting::FileDialogState&) override { return record; }
  std::optional<QString> GetSaveFileName(QWidget*, exporting::FileDialogState& state) override {
    if (!dialogGeometry.isEmpty()) {
      ColourWindow dialog(kDialogColour, dialogGeometry);
      dialog.show();
      dialogWasOnScreen = QTest::qWaitForWindowExposed(&dialog) &&
                          WaitUntil([&] { return ScreenShows(dialogGeometry, kDialogColour); });
      dialog.hide();
    }
    state.fileName = saveAs;
    return saveAs;
  }
};

class SaveChartOnScreen : public ::testing::Test {
 protected:
  SaveChartOnScreen()
      : dialogs(std::make_shared<ScreenDialogs>()), form({dir.path() + "/", std::string(kKey), dialogs}) {
    SetErrorReporter([this](const QString& text) { errors.append(text); });
    QDir(dir.path()).mkdir("Data");
    QDir(dir.path()).mkdir("Results");
    dialogs->record = dir.filePath("Data/record.txt");
    EXPECT_TRUE(
        telso::test_support::WriteResultFile(dialogs->record, telso::testing::RegionalRecord(), kKey));
  }
  ~SaveChartOnScreen() override { SetErrorReporter({}); }

  chart::LineChart* Chart() { return form.findChild<chart::LineChart*>("Chart5sec"); }

  void ShowRecord(QPoint at = {0, 0}) {
    form.move(at);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.EnableData();
    Trigger("mmOpen");
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    ASSERT_TRUE(Chart()->isVisible());
  }

  // Saves under `name` in Results; when a question box comes up, it is
  // answered with `answer` once it is on the screen, and its text kept.
  void SaveAs(const QString& name, QMessageBox::StandardButton answer = QMessageBox::NoButton) {
    dialogs->saveAs = dir.filePath("Results/" + name);
    QTimer answerer;
    int tries = 0;
    if (answer != QMessageBox::NoButton) {
      QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (++tries > 500) answerer.stop();  // no box: the test fails on its checks
        if (box == nullptr || !box->isVisible()) return;
        answerer.stop();
        question = box->text();
        (void)QTest::qWaitForWindowExposed(box);
        box->button(answer)->click();
      });
      answerer.start(10);
    }
    Trigger("mmSaveChart5sec");
  }

  QByteArray ReadResult(const QString& name) {
    QFile file(dir.filePath("Results/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  void Trigger(const char* action) { form.findChild<QAction*>(action)->trigger(); }

  QTemporaryDir dir;
  std::shared_ptr<ScreenDialogs> dialogs;
  TForm1 form;
  QStringList errors;
  QString question;
};

TEST_F(SaveChartOnScreen, SavesTheScreenOverTheChartWithOtherWindowsButWithoutTheDialog) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run this test on an X server";
  ASSERT_TRUE(exporting::PlatformCanReadScreen());
  ShowRecord();

  const QRect chartOnScreen = exporting::ClientScreenRect(*Chart());
  ASSERT_EQ(chartOnScreen.size(), QSize(1023, 369));
  // The screen's own pixels: on a high-density screen more than the
  // chart's logical size.
  const int ratio = static_cast<int>(form.devicePixelRatio());
  ASSERT_EQ(form.devicePixelRatio(), ratio) << "a whole device pixel ratio keeps the arithmetic exact";
  RecordProperty("device_pixel_ratio", ratio);
  // Another program's window over part of the chart, and the dialog over
  // another part.
  const QRect overlayGeometry(chartOnScreen.topLeft() + QPoint(120, 60), QSize(150, 80));
  ColourWindow overlay(kOverlayColour, overlayGeometry);
  overlay.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
  ASSERT_TRUE(WaitUntil([&] { return ScreenShows(overlayGeometry, kOverlayColour); }));
  dialogs->dialogGeometry = QRect(chartOnScreen.topLeft() + QPoint(500, 120), QSize(300, 160));
  dialogs->saveAs = dir.filePath("Results/snapshot");

  Trigger("mmSaveChart5sec");
  const QImage screen = GrabScreen(chartOnScreen);  // at the same moment

  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  ASSERT_TRUE(dialogs->dialogWasOnScreen);
  const auto bytes = ReadBytes(dir.filePath("Results/snapshot.gif").toStdString());
  EXPECT_TRUE(HasSnapshotLayout(bytes, 1023 * ratio, 369 * ratio));
  const auto decoded = DecodeGif(bytes);
  ASSERT_EQ(decoded.error, "");
  EXPECT_EQ(decoded.imageCount, 1);

  const auto screenBitmap = exporting::BitmapFromImage(screen);
  EXPECT_EQ(FirstDifference(decoded.image, ReducedSnapshot(*screenBitmap)), "");
  RecordProperty("screen_colours", CountColours(screen));
  // Set where the text is drawn without anti-aliasing (MonochromeText.conf).
  if (qEnvironmentVariableIsSet("TELSO_E2E_FEW_COLOURS")) {
    ASSERT_LE(CountColours(screen), 256);
  }
  if (CountColours(screen) <= 256) {
    EXPECT_EQ(FirstDifference(decoded.image, screen), "");
  }

  EXPECT_EQ(CountColour(decoded.image, kOverlayColour), 150 * 80 * ratio * ratio);
  EXPECT_EQ(decoded.image.pixelColor(120 * ratio, 60 * ratio), kOverlayColour);
  EXPECT_EQ(decoded.image.pixelColor((120 + 150) * ratio - 1, (60 + 80) * ratio - 1), kOverlayColour);
  EXPECT_EQ(CountColour(decoded.image, kDialogColour), 0);
  // The chart itself: white plot, green and red markers.
  EXPECT_GT(CountColour(decoded.image, Qt::white), 1023 * 369 * ratio * ratio / 3);
  EXPECT_GT(CountColour(decoded.image, QColor(0, 128, 0)), 3 * 7 * 7 * ratio * ratio);
  EXPECT_GT(CountColour(decoded.image, QColor(255, 0, 0)), 7 * 7 * ratio * ratio);
}

TEST_F(SaveChartOnScreen, AsksBeforeReplacingUnderTheAppendedNameAndLeavesTheQuestionOut) {
  ShowRecord();
  SaveAs("first.gif");
  const QByteArray first = ReadResult("first.gif");
  ASSERT_TRUE(first.startsWith("GIF87a"));

  QFile existing(dir.filePath("Results/snap.gif"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("old");
  existing.close();

  SaveAs("snap", QMessageBox::No);
  EXPECT_EQ(question, "Файл " + dir.filePath("Results/snap.gif") + " уже существует.\nЗаменить его?");
  EXPECT_EQ(ReadResult("snap.gif"), "old");

  question.clear();
  SaveAs("snap", QMessageBox::Yes);
  EXPECT_FALSE(question.isEmpty());
  // The same screen as before the question: the box is not in the picture.
  EXPECT_EQ(ReadResult("snap.gif"), first);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

TEST_F(SaveChartOnScreen, AMissingResultsFolderIsReportedAndNothingIsWritten) {
  ShowRecord();
  ASSERT_TRUE(QDir(dir.filePath("Results")).removeRecursively());
  SaveAs("chart");
  // The proposed name: the dialog does not come up in some other folder.
  const QString proposed =
      exporting::ProposedChartPath(dir.path() + "/", exporting::FromCp1251(form.RecordTag()));
  EXPECT_EQ(errors, QStringList{"Cannot create file " + proposed + "."});
  EXPECT_FALSE(QDir(dir.filePath("Results")).exists());
}

TEST_F(SaveChartOnScreen, APartOffTheScreenCarriesNoChartPixels) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ShowRecord(QPoint(screen.right() - 400, 0));
  const QRect chartOnScreen = exporting::ClientScreenRect(*Chart());
  const QRect visible = chartOnScreen.intersected(screen);
  ASSERT_GT(visible.width(), 300);
  ASSERT_LT(visible.width(), chartOnScreen.width());
  const int ratio = static_cast<int>(form.devicePixelRatio());

  SaveAs("edge");
  const QImage shown = GrabScreen(visible);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
  const auto decoded = DecodeGif(ReadBytes(dir.filePath("Results/edge.gif").toStdString()));
  ASSERT_EQ(decoded.error, "");
  ASSERT_EQ(decoded.image.size(), chartOnScreen.size() * ratio);
  // What the screen showed, and black beyond its edge.
  QImage expected(decoded.image.size(), QImage::Format_RGB32);
  expected.fill(Qt::black);
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) expected.setPixel(x, y, shown.pixel(x, y));
  }
  EXPECT_EQ(FirstDifference(decoded.image, ReducedSnapshot(*exporting::BitmapFromImage(expected))), "");
  const QImage offScreen =
      decoded.image.copy(QRect(QPoint(shown.width(), 0), decoded.image.size() - QSize(shown.width(), 0)));
  EXPECT_EQ(CountColour(offScreen, Qt::black), offScreen.width() * offScreen.height());
}

// This X server runs no window manager: the window must take the keys by
// itself, and its window menu must go by what the screen shows.
TEST_F(SaveChartOnScreen, WithoutAWindowManagerKeysReachTheWindowAndItsMenuMaximises) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run this test on an X server";
  form.EnableData();
  form.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Real keys through the X server, to whichever window has its focus.
  ASSERT_TRUE(WaitUntil([&] {
    QProcess::execute(QStringLiteral("xdotool"), {"key", "ctrl+d"});
    QCoreApplication::processEvents();
    return !form.RecordTag().empty();
  }));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();

  auto* menu = form.findChild<QMenu*>("WindowMenu");
  ASSERT_NE(menu, nullptr);
  const auto enabled = [&](const char* name) {
    emit menu->aboutToShow();
    return menu->findChild<QAction*>(name) != nullptr ? menu->findChild<QAction*>(name)->isEnabled()
                                                      : form.findChild<QAction*>(name)->isEnabled();
  };
  const QRect available = form.screen()->availableGeometry();
  ASSERT_NE(form.frameGeometry(), available);  // maximised in name only
  EXPECT_TRUE(enabled("WindowMaximize"));
  EXPECT_FALSE(enabled("WindowRestore"));
  form.WMSysCommand(SC_MAXIMIZE);
  EXPECT_TRUE(WaitUntil([&] { return form.frameGeometry() == available; }));
  EXPECT_FALSE(enabled("WindowMaximize"));
  EXPECT_TRUE(enabled("WindowRestore"));
}

// Each window that appears takes the keys and hands them back when it goes,
// as a window manager would: the About box's Enter, then Data's key.
TEST_F(SaveChartOnScreen, WithoutAWindowManagerNewWindowsTakeTheKeysAndGiveThemBack) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run this test on an X server";
  static const bool installed = [] {
    ActivateShownWindows(*qApp);
    return true;
  }();
  ASSERT_TRUE(installed);
  TAboutBox about([this] { form.EnableData(); });
  form.SetAboutBox(&about);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.WMSysCommand(SysCmdAbout);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  const auto key = [](const char* keys) {
    QProcess::execute(QStringLiteral("xdotool"), {"key", keys});
    QCoreApplication::processEvents();
  };
  ASSERT_TRUE(WaitUntil([&] {
    key("Return");
    return about.isHidden();
  }));
  ASSERT_TRUE(form.findChild<QAction*>("mmOpen")->isEnabled());
  ASSERT_TRUE(WaitUntil([&] {
    key("ctrl+d");
    return !form.RecordTag().empty();
  }));
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

}  // namespace
}  // namespace telso::app
