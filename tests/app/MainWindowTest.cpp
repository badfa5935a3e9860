/*
 * Drives the main window through its menu actions, keys and mouse events and checks what it shows,
 * saves and reports. A record travels from plain lines through a scrambled file in a temporary
 * Data folder to a scripted dialog answer, and the Data command then turns it into the report text
 * and the chart. Answers are queued before the command that asks for them, and Data has to be
 * enabled first, as the About box's OK does. Reported errors land in a list, which tells a failed
 * command from a quiet one. Separate tests cover the layout sums, fonts and translations, the real
 * Qt file dialogs and the wording of exceptions.
 */
#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"
#include "core/text/NumberFormat.h"
#include "qt/app/Appearance.h"
#include "qt/app/ErrorReport.h"
#include "qt/app/TAboutBox.h"
#include "qt/app/TForm1.h"
#include "qt/app/WorkLayout.h"
#include "qt/chart/LineChart.h"
#include "qt/export/FileDialogs.h"
#include "tests/support/GoodRecord.h"
#include "tests/support/ResultFiles.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <deque>
#include <filesystem>
#include <new>
#include <ostream>
#include <system_error>

// Googletest finds this by argument-dependent lookup, so it stands in the global namespace beside
// QString. With it a failed comparison prints readable UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace telso::app {
namespace {

using exporting::FileDialogState;

// Nine different letters. AllBytesLine relies on that: a byte that scrambles badly with one letter
// soon meets another that suits it.
constexpr std::string_view kKey = "qjvxkzmwp";

using test_support::Cp1251;
using test_support::GoodRecordLines;
using test_support::RecordText;
using test_support::RegionalNumber;
using test_support::TaskRow;

// The report as the file must hold it: record lines 0, 1, 4-7, 11-16 with
// empty lines between the groups, CR LF after each.
std::string ExpectedReport(const std::vector<std::string>& r) {
  return RecordText(
      {r[0], "", r[1], "", r[4], r[5], r[6], r[7], "", r[11], r[12], r[13], r[14], r[15], r[16]});
}

// Every byte from 0x01 to 0xFF, spaced so that none scrambles to a byte that
// loading would cut at or expand (NUL, lone CR, lone LF).
std::string AllBytesLine(std::size_t startPosition) {
  std::string line;
  std::size_t position = startPosition;
  // Scrambling is taken as XOR with the key letter at the byte's position in the whole text. At
  // position 0 the letter is 'q', so a 'q' there would become NUL and is refused.
  auto safe = [&](unsigned char byte) {
    const unsigned char scrambled = byte ^ static_cast<unsigned char>(kKey[position % kKey.size()]);
    return scrambled != 0 && scrambled != '\r' && scrambled != '\n';
  };
  for (int byte = 1; byte <= 0xFF; ++byte) {
    // This ends because a byte can fail with at most three letters, those that turn it into NUL,
    // CR or LF, and the key has nine different ones.
    while (!safe(static_cast<unsigned char>(byte))) {
      // The filler needs no check of its own: 'Z' XORed with a lower-case letter lies between 0x20
      // and 0x3F, for example 0x2B with 'q'.
      line += 'Z';
      ++position;
    }
    line += static_cast<char>(byte);
    ++position;
    if (byte == '\r') {  // keep CR from standing before an LF of its own
      line += 'Z';
      ++position;
    }
  }
  return line;
}

using exporting::test_support::ScriptedDialogs;

// Common ground of the window tests: a temporary folder, scripted dialogs, the form with its About
// box, and the list of errors reported so far. The members depend on each other in the order of
// their declaration.
class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest()
      : dialogs(std::make_shared<ScriptedDialogs>()),
        form({dir.path() + "/", std::string(kKey), dialogs}),
        about([this] { form.EnableData(); }) {
    form.SetAboutBox(&about);
    // Messages are collected rather than shown, as a modal error box would stop the test until
    // someone closed it.
    SetErrorReporter([this](const QString& text) { errors.append(text); });
    // Data is where the record files go and Results where the saves go. One test removes Results
    // again to see what a save does without it.
    QDir(dir.path()).mkdir("Data");
    QDir(dir.path()).mkdir("Results");
  }
  // The reporter captured this fixture, so it must not outlive the errors list it appends to.
  ~MainWindowTest() override { SetErrorReporter({}); }

  // Writes a scrambled result file and returns its path.
  QString WriteRecord(const QString& name, const std::string& plain) {
    // Some texts scramble to bytes that loading would cut at or expand. Such a record would make a
    // test fail for a reason unrelated to the window, so it is caught here.
    EXPECT_EQ(analysis::DecodeResultBytes(analysis::ScrambleText(plain, kKey), kKey), plain)
        << "fixture does not round-trip";
    const QString path = dir.filePath("Data/" + name);
    EXPECT_TRUE(telso::test_support::WriteResultFile(path, plain, kKey));
    return path;
  }

  // Runs the Data command, enabled as the About box's OK would.
  void RunData(const QString& path) {
    // Data has to be enabled and the answer queued before the trigger, because the dialog asks for
    // its answer while the command is still running.
    form.EnableData();
    dialogs->answers.push_back(path);
    mmOpen()->trigger();
  }

  QAction* mmOpen() { return form.findChild<QAction*>("mmOpen"); }
  // The Save entry is a menu and not a plain action, so its enabled state belongs to the menu's
  // own action.
  QAction* mmSave() { return form.findChild<QMenu*>("mmSave")->menuAction(); }
  QWidget* paWork() { return form.findChild<QWidget*>("paWork"); }
  QPlainTextEdit* meAnalysis() { return form.findChild<QPlainTextEdit*>("meAnalysis"); }
  chart::LineChart* chart() { return form.findChild<chart::LineChart*>("Chart5sec"); }

  void MoveMouse(QPointF position) {
    // No button is held, so this is a hover and not a drag. The event is delivered directly, and
    // its effect can be checked as soon as the call returns.
    QMouseEvent move(QEvent::MouseMove, position, chart()->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart(), &move);
  }

  std::string ReadResult(const QString& name) {
    QFile file(dir.filePath("Results/" + name));
    // The marker keeps a file that was not written apart from one that was written empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
  }

  // Declared before form, whose constructor takes the path. Members are destroyed in reverse
  // order, so the folder is removed only after the window is gone.
  QTemporaryDir dir;
  std::shared_ptr<ScriptedDialogs> dialogs;
  TForm1 form;
  // Its callback uses form, so it is declared after form and is destroyed before it.
  TAboutBox about;
  QStringList errors;
};

// Even with the panel hidden the controls have their designed places: the chart fills rows 1 to
// 369 and the report the 360 rows from 370, which makes a client area 730 high.
TEST_F(MainWindowTest, StartsWithDataAndSaveDisabledAndTheWorkPanelHidden) {
  EXPECT_EQ(form.windowTitle(), "TELSO - Методика \"Оперативный счет\"");
  EXPECT_FALSE(mmOpen()->isEnabled());
  EXPECT_FALSE(mmSave()->isEnabled());
  EXPECT_TRUE(paWork()->isHidden());
  EXPECT_TRUE(meAnalysis()->toPlainText().isEmpty());
  EXPECT_EQ(chart()->geometry(), QRect(1, 1, 1023, 369));
  EXPECT_EQ(meAnalysis()->geometry(), QRect(1, 370, 1023, 360));
  EXPECT_TRUE(about.isHidden());
  EXPECT_EQ(about.windowTitle(), "О программе");
  EXPECT_EQ(about.findChild<QWidget*>("WebLabel")->toolTip(), "Web Site");
  EXPECT_EQ(about.findChild<QWidget*>("AppIcon")->toolTip(), "Click twice here!");
}

TEST_F(MainWindowTest, OnlyTheAboutBoxOkEnablesData) {
  form.WMSysCommand(SysCmdAbout);
  ASSERT_TRUE(about.isVisible());
  about.close();  // the close box hides without enabling Data
  EXPECT_FALSE(about.isVisible());
  EXPECT_FALSE(mmOpen()->isEnabled());

  form.WMSysCommand(SysCmdAbout);
  QTest::keyClick(&about, Qt::Key_Escape);  // no cancel button: nothing happens
  EXPECT_TRUE(about.isVisible());
  about.move(about.pos() + QPoint(7, 5));
  const QPoint moved = about.pos();
  form.WMSysCommand(SysCmdAbout);  // already visible: stays where it is
  EXPECT_EQ(about.pos(), moved);

  // This is the path that runs the callback given to the About box in the fixture, which calls
  // EnableData. Save stays disabled, as no record is loaded yet.
  QTest::keyClick(&about, Qt::Key_Return);  // Enter is OK
  EXPECT_FALSE(about.isVisible());
  EXPECT_TRUE(mmOpen()->isEnabled());
  EXPECT_FALSE(mmSave()->isEnabled());
  EXPECT_TRUE(paWork()->isHidden());

  // The window menu's last item goes through the same command; OK again
  // changes nothing further.
  QAction* windowAbout = form.findChild<QAction*>("WindowAbout");
  ASSERT_NE(windowAbout, nullptr);
  EXPECT_EQ(form.findChild<QMenu*>("WindowMenu")->actions().last(), windowAbout);
  windowAbout->trigger();
  EXPECT_TRUE(about.isVisible());
  // The button itself is clicked here, so that the mouse and the Enter key are both shown to be
  // OK.
  QTest::mouseClick(about.findChild<QWidget*>("OKButton"), Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  EXPECT_TRUE(mmOpen()->isEnabled());
  EXPECT_TRUE(errors.isEmpty());
}

// Qt normally shows tooltips only in the active window, so the About box needs tooltips that also
// appear while the main window has the focus.
TEST_F(MainWindowTest, AboutBoxShowsItsTooltipsAlsoWhileTheMainWindowIsActive) {
  form.show();
  form.WMSysCommand(SysCmdAbout);
  // Activating the main window after the About box has opened leaves the box visible but inactive,
  // the state this test needs.
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_FALSE(about.isActiveWindow());
  for (const auto& [name, tip] :
       {std::pair{"WebLabel", QString("Web Site")}, std::pair{"AppIcon", QString("Click twice here!")}}) {
    QWidget* widget = about.findChild<QWidget*>(name);
    // Clears the tip of the widget before, so that the wait below can end only on a tip shown
    // after this move.
    QToolTip::hideText();
    QTest::mouseMove(about.windowHandle(), widget->mapTo(&about, widget->rect().center()));
    const QString& expected = tip;  // clang 14 cannot capture a structured binding
    // A tooltip appears after a delay, so its text is polled instead of being read right after the
    // mouse move.
    test_support::WaitUntil([&expected] { return QToolTip::text() == expected; });
    EXPECT_TRUE(QToolTip::isVisible()) << name;
    EXPECT_EQ(QToolTip::text(), tip);
  }
  QToolTip::hideText();
}

TEST_F(MainWindowTest, DataCommandShowsTheReportAndTheChart) {
  const auto record = GoodRecordLines();
  // The bevel line at the top of the client area shows until the work
  // panel covers it.
  QWidget* client = form.centralWidget();
  const QColor background = client->palette().color(QPalette::Window);
  // Pixel (500, 0) lies on the bevel, which takes the two top rows. It differs from the background
  // now and must equal it once the panel covers it.
  EXPECT_NE(client->grab().toImage().pixelColor(500, 0), background);
  RunData(WriteRecord("a.txt", RecordText(record)));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(client->grab().toImage().pixelColor(500, 0), background);

  const FileDialogState& shown = dialogs->shown.at(0);
  EXPECT_EQ(shown.title, "Данные по методике \"Оперативный счет\"");
  EXPECT_EQ(shown.initialFolder, dir.path() + "/Data");
  EXPECT_TRUE(shown.fileName.isEmpty());
  EXPECT_EQ(shown.filter, "Data files (*.txt;*.cry)|*.TXT;*CRY");

  EXPECT_TRUE(mmSave()->isEnabled());
  EXPECT_FALSE(paWork()->isHidden());
  // No override cursor may remain after the command, or the whole application would go on showing
  // it.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form.RecordTag(), "OC-0001");
  EXPECT_EQ(form.SubjectLine(), record[1]);
  const QStringList lines = meAnalysis()->toPlainText().split('\n');
  // Fifteen lines, as ExpectedReport builds them: the subject comes third, after the title and an
  // empty line.
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines[2], "Испытуемый 01");
  EXPECT_EQ(lines[7], "Приборов: 5");

  chart::LineChart* c = chart();
  ASSERT_EQ(c->SeriesCount(), 4);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(c->Series(s).points.size(), 5u);
  // The colour tells a wrong answer from a right one: task 3 answers 7 where the key is 8, while
  // task 2 answers 15 with key 15 and gets the other colour.
  EXPECT_EQ(c->Series(0).points[2].colour, 0x0000FFu);  // 7 against key 8
  EXPECT_EQ(c->Series(0).points[1].colour, 0x008000u);
  // The mean time is 30, and series 2 and 3 run ten above and ten below it. One is checked at its
  // first point and the other at its last.
  EXPECT_EQ(c->Series(2).points[0].y, 40.0);
  EXPECT_EQ(c->Series(3).points[4].y, 20.0);
  EXPECT_EQ(c->TitleLines(),
            (QStringList{"График времени решения 5 задач относительно числа приборов", "Приборов: 5"}));
  EXPECT_EQ(c->FootLines(), QStringList{"Испытуемый 01"});
}

TEST_F(MainWindowTest, CancelledDialogChangesNothing) {
  form.EnableData();
  // An empty optional stands for the user cancelling. The dialog is shown once, and nothing is
  // loaded or reported.
  dialogs->answers.push_back(std::nullopt);
  mmOpen()->trigger();
  EXPECT_EQ(dialogs->shown.size(), 1u);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(paWork()->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, FailedDataCommandLeavesTheWindowAsItWas) {
  // Title, subject and tag differ from the good record's, so any of them taken over before the
  // failure would show up in the checks below.
  auto bad = GoodRecordLines();
  bad[0] = "OTHER";
  bad[1] = "OTHER SUBJECT";
  bad[2] = "OC-BAD";
  bad[14] = TaskRow("7", "  12x", "30.0");  // the key field "   12x" fails at task 3

  // First command fails: Save and the panel stay unavailable.
  RunData(WriteRecord("bad.txt", RecordText(bad)));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "'   12x' is not a valid integer value.");
  EXPECT_FALSE(mmSave()->isEnabled());
  EXPECT_TRUE(paWork()->isHidden());
  EXPECT_TRUE(form.RecordTag().empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The error count is still one, so this load succeeded after a failure. Its report and title are
  // kept for the comparison with what later failures leave behind.
  RunData(WriteRecord("good.txt", RecordText(GoodRecordLines())));
  ASSERT_EQ(errors.size(), 1);
  const QString report = meAnalysis()->toPlainText();
  const QStringList title = chart()->TitleLines();

  auto empty9 = GoodRecordLines();
  empty9[9] = "";
  for (const auto& failing : {bad, empty9}) {
    RunData(WriteRecord("bad.txt", RecordText(failing)));
    EXPECT_EQ(form.RecordTag(), "OC-0001");
    EXPECT_EQ(form.SubjectLine(), GoodRecordLines()[1]);
    EXPECT_EQ(meAnalysis()->toPlainText(), report);
    EXPECT_EQ(chart()->TitleLines(), title);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(chart()->Series(s).points.size(), 5u);
    EXPECT_TRUE(mmSave()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(errors.last(), "'' is not a valid floating point value.");

  RunData(dir.filePath("Data/none.txt"));
  EXPECT_EQ(errors.last(), "Cannot open file " + dir.filePath("Data/none.txt") + ".");
#ifndef Q_OS_WIN
  // A pipe with no writer would hold the window for ever.
  const QString pipe = dir.filePath("Data/pipe.txt");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  RunData(pipe);
  EXPECT_EQ(errors.last(), "Cannot open file " + pipe + ".");
  EXPECT_EQ(form.RecordTag(), "OC-0001");
#endif
}

TEST_F(MainWindowTest, HoverWritesThePointLabelIntoTheBottomAxisTitle) {
  RunData(WriteRecord("a.txt", RecordText(GoodRecordLines())));
  chart::LineChart* c = chart();
  const QRect plot = c->PlotRect();
  EXPECT_EQ(c->BottomAxisCaption(), "Номер задачи");

  // The pointer is placed through the chart's own mapping from a point to its pixel, so the test
  // does not depend on the size of the plot.
  MoveMouse(c->PointPixel(0, 0));
  EXPECT_EQ(c->BottomAxisCaption(), "Ответ: 12, Ключи: 12");
  // The segment between tasks 2 and 3 names task 2.
  MoveMouse((c->PointPixel(0, 1) + c->PointPixel(0, 2)) / 2);
  EXPECT_EQ(c->BottomAxisCaption(), "Ответ: 15, Ключи: 15");
  MoveMouse(QPointF(plot.right() + 5, plot.center().y()));  // outside: unchanged
  EXPECT_EQ(c->BottomAxisCaption(), "Ответ: 15, Ключи: 15");
  // The mean line alone, half way between tasks 1 and 2 (times 10 and 20, mean 30).
  MoveMouse((c->PointPixel(1, 0) + c->PointPixel(1, 1)) / 2);
  // The mean line has no answer to name, so the label of the earlier hover gives way to the axis
  // title.
  EXPECT_EQ(c->BottomAxisCaption(), "Номер задачи");
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainWindowTest, TheNextRecordStartsWithTheAxisTitleNotTheLastLabel) {
  RunData(WriteRecord("a.txt", RecordText(GoodRecordLines())));
  // Leaves the label of task 3 in the caption, so that the next load has something to clear.
  MoveMouse(chart()->PointPixel(0, 2));
  ASSERT_EQ(chart()->BottomAxisCaption(), "Ответ: 7, Ключи: 8");
  auto next = GoodRecordLines();
  next[2] = "OC-0002";
  RunData(WriteRecord("b.txt", RecordText(next)));
  EXPECT_EQ(chart()->BottomAxisCaption(), "Номер задачи");
  // A record that fails changes nothing, the title included.
  MoveMouse(chart()->PointPixel(0, 0));
  auto bad = GoodRecordLines();
  bad[9] = "x";
  RunData(WriteRecord("bad.txt", RecordText(bad)));
  EXPECT_EQ(chart()->BottomAxisCaption(), "Ответ: 12, Ключи: 12");
  EXPECT_EQ(errors.size(), 1);
}

TEST_F(MainWindowTest, SaveAnalysisWritesTheRecordBytesUntilTheReportIsEdited) {
  auto record = GoodRecordLines();
  // The slashes and dots would lead out of the Results folder if used in a file name as they are.
  // The proposed name has them replaced, giving "__OC_0002".
  record[2] = "../OC/0002";
  record[4] = AllBytesLine(RecordText({record[0], record[1], record[2], record[3]}).size());
  RunData(WriteRecord("all.cry", RecordText(record)));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

  const QString proposed = dir.path() + "/Results" + QDir::separator() + "__OC_0002 OC.txt";
  dialogs->answers.push_back(proposed);
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(dialogs->shown.back().title, "Запись результатов анализа в txt.файл");
  EXPECT_EQ(dialogs->shown.back().fileName, proposed);
  EXPECT_EQ(dialogs->shown.back().filter, "Reults files (*.txt;*gif)|*.TXT;*GIF");
  // While the report is unedited the file must hold the record's own bytes. A trip through the
  // text widget could not give back each of the 255 byte values.
  EXPECT_EQ(ReadResult("__OC_0002 OC.txt"), ExpectedReport(record));

  meAnalysis()->selectAll();
  // Once edited, the text itself is encoded: Ж becomes 0xC6 and € 0x88 in CP1251, 中 has no code
  // there and becomes '?', and each line ends in CR LF.
  meAnalysis()->insertPlainText(QString::fromUtf8("Ж€中\nline"));
  dialogs->answers.push_back(dir.filePath("Results/edited"));
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();
  EXPECT_EQ(ReadResult("edited"), "\xc6\x88?\r\nline\r\n");

  // The folder does not exist, so the file cannot be created, and the error has to name it by its
  // full path.
  dialogs->answers.push_back(dir.filePath("no folder/x.txt"));
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "Cannot create file " + dir.filePath("no folder/x.txt") + ".");
}

// Runs the same check for the three save commands, with the parameter giving the object name of
// the action.
class SaveWithoutResultsTable : public MainWindowTest, public testing::WithParamInterface<const char*> {};

// Without the Results folder a save neither lands elsewhere nor shows a
// dialog that starts elsewhere: it names the file it cannot create.
TEST_P(SaveWithoutResultsTable, NamesTheProposedFileAndWritesNothing) {
  RunData(WriteRecord("a.txt", RecordText(GoodRecordLines())));
  // The fixture has made the folder, so it is taken away only after the record is loaded and Save
  // is enabled.
  ASSERT_TRUE(QDir(dir.filePath("Results")).removeRecursively());
  const std::size_t shown = dialogs->shown.size();
  // This answer must stay unused. If a dialog did appear, it would send the file into Data, where
  // the listing at the end would find it.
  dialogs->answers.push_back(dir.filePath("Data/elsewhere"));
  form.findChild<QAction*>(GetParam())->trigger();
  EXPECT_EQ(dialogs->shown.size(), shown);
  ASSERT_EQ(errors.size(), 1);
  // Compared only up to the dot, since the three commands propose names with different endings.
  EXPECT_TRUE(errors[0].startsWith("Cannot create file " + dir.path() + "/Results" + QDir::separator() +
                                   "OC-0001 OC."))
      << errors[0].toStdString();
  EXPECT_EQ(QDir(dir.filePath("Data")).entryList(QDir::Files), QStringList{"a.txt"});
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveWithoutResultsTable,
                         testing::Values("mmSaveAnalysis", "mmSaveChart5sec", "mmSaveProtocol"));

TEST_F(MainWindowTest, ASaveIsConfirmedAtTheRightEndOfTheMenuBar) {
  RunData(WriteRecord("a.txt", RecordText(GoodRecordLines())));
  auto* notice = form.findChild<QLabel*>("Notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), "");
  // No answer is queued, which the scripted dialog treats as a cancel, so the notice has to stay
  // empty.
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();  // cancelled: nothing said
  EXPECT_EQ(notice->text(), "");
  dialogs->answers.push_back(dir.filePath("Results/OC-0001 OC.txt"));
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();
  EXPECT_EQ(notice->text(), "Сохранено: OC-0001 OC.txt");
  dialogs->answers.push_back(dir.filePath("Results/picture"));
  form.findChild<QAction*>("mmSaveChart5sec")->trigger();
  // The chosen name has no extension. The notice gives the name actually written, to which the
  // chart's save has added ".gif".
  EXPECT_EQ(notice->text(), "Сохранено: picture.gif");
  EXPECT_EQ(form.windowTitle(), "TELSO - Методика \"Оперативный счет\"");
  // It stands in the menu bar's free right end, not over its items.
  auto* bar = form.findChild<QMenuBar*>("MainMenu1");
  EXPECT_EQ(bar->cornerWidget(Qt::TopRightCorner), notice);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

#ifndef Q_OS_WIN
TEST_F(MainWindowTest, TheWindowMenuReopensTheRecordsOfThisRun) {
  auto* recent = form.findChild<QMenu*>("RecentRecords");
  ASSERT_NE(recent, nullptr);
  EXPECT_FALSE(recent->menuAction()->isEnabled());  // nothing opened yet
  const QString a = WriteRecord("a.txt", RecordText(GoodRecordLines()));
  auto other = GoodRecordLines();
  // In a menu text a single & marks an access key, so the one in this tag has to appear doubled in
  // the caption.
  other[2] = "OC-&2";
  const QString b = WriteRecord("b.txt", RecordText(other));
  auto bad = GoodRecordLines();
  bad[9] = "x";
  RunData(a);
  RunData(b);
  RunData(WriteRecord("bad.txt", RecordText(bad)));  // fails: not listed
  RunData(a);                                        // again: moves to the top
  ASSERT_EQ(errors.size(), 1);
  ASSERT_TRUE(recent->menuAction()->isEnabled());
  QStringList captions;
  for (QAction* action : recent->actions()) captions.append(action->text());
  // Four loads leave two entries: the failed record is absent, and the first one, opened twice, is
  // listed once and on top. The number in front serves as the access key.
  EXPECT_EQ(captions, (QStringList{"&1 OC-0001 — a.txt", "&2 OC-&&2 — b.txt"}));
  // Chosen from the menu, as Data would open it; the window menu's own
  // commands are not run.
  const QRect before = form.geometry();
  recent->actions().at(1)->trigger();
  EXPECT_EQ(form.RecordTag(), "OC-&2");
  EXPECT_EQ(form.geometry(), before);
  // Reopening a record from the list counts as opening it, so b has moved from second place to
  // first.
  EXPECT_EQ(recent->actions().at(0)->text(), "&1 OC-&&2 — b.txt");
  // The menu's last item stays «О программе», behind a separator.
  auto* menu = form.findChild<QMenu*>("WindowMenu");
  EXPECT_EQ(menu->actions().last()->text(), "О программе");
  EXPECT_TRUE(menu->actions().at(menu->actions().size() - 2)->isSeparator());
  EXPECT_EQ(errors.size(), 1);
}
#endif

TEST_F(MainWindowTest, EverySaveStartsInTheResultsFolder) {
  RunData(WriteRecord("a.txt", RecordText(GoodRecordLines())));
  for (const char* action : {"mmSaveAnalysis", "mmSaveChart5sec", "mmSaveProtocol"}) {
    form.findChild<QAction*>(action)->trigger();  // cancelled
    // The three saves are cancelled at once, as no answer is queued; only the folder they start in
    // matters here.
    EXPECT_EQ(dialogs->shown.back().initialFolder, dir.path() + "/Results") << action;
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// One row of the layout table: a client size and the three rectangles expected for it. The name
// serves as a label in the test output.
struct LayoutCase {
  const char* name;
  QSize client;
  QRect bevel, chart, report;
};

// Without this, googletest would print the row as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class WorkLayoutTable : public testing::TestWithParam<LayoutCase> {};

// Calls the layout function directly with a client size, so the sums are checked without a window.
TEST_P(WorkLayoutTable, ChartAboveReportInTheDesignedProportions) {
  const LayoutCase& c = GetParam();
  const WorkLayout layout = WorkLayoutFor(c.client);
  EXPECT_EQ(layout.bevel, c.bevel);
  EXPECT_EQ(layout.chart, c.chart);
  EXPECT_EQ(layout.report, c.report);
}

// Chart and report start at column 1 and take the remaining width, 1600 - 1 = 1599, but at least
// 1023, while the bevel is never narrower than 1032. In "twice" there are 1459 - 1 = 1458 rows to
// share, of which the chart gets 1458 * 369 / 729 = 738 and the report 720. In
// "maximised_1024x768" the report gets 705 - 370 = 335.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WorkLayoutTable,
    testing::Values(
        LayoutCase{"designed", {1024, 730}, {0, 0, 1032, 2}, {1, 1, 1023, 369}, {1, 370, 1023, 360}},
        // 980 of the rows below the top edge, 980 * 369 / 729 = 496.05 of them for the chart
        LayoutCase{
            "maximised_1600x981", {1600, 981}, {0, 0, 1600, 2}, {1, 1, 1599, 496}, {1, 497, 1599, 484}},
        LayoutCase{"twice", {2048, 1459}, {0, 0, 2048, 2}, {1, 1, 2047, 738}, {1, 739, 2047, 720}},
        LayoutCase{"wider_only", {1920, 730}, {0, 0, 1920, 2}, {1, 1, 1919, 369}, {1, 370, 1919, 360}},
        // Lower than designed: the report gives up its rows first, down to 120 of them.
        LayoutCase{
            "maximised_1024x768", {1024, 705}, {0, 0, 1032, 2}, {1, 1, 1023, 369}, {1, 370, 1023, 335}},
        LayoutCase{"lowest", {1024, 490}, {0, 0, 1032, 2}, {1, 1, 1023, 369}, {1, 370, 1023, 120}},
        LayoutCase{"smaller_scrolls", {800, 400}, {0, 0, 1032, 2}, {1, 1, 1023, 369}, {1, 370, 1023, 120}}));

// The client area of a shown window of the given client size.
void ShowWithClientSize(TForm1& form, QSize client) {
  form.show();
  // The difference between the window and its central widget, such as the menu bar's height. It is
  // measured after show, when the layout has given both their sizes.
  const QSize extra = form.size() - form.centralWidget()->size();
  form.resize(client + extra);
  // Lets pending resize and layout events run, so that the geometry read by the caller is final.
  QApplication::processEvents();
}

TEST_F(MainWindowTest, ShownWindowPlacesTheControlsAsDesignedAndGrowsThemWithTheWindow) {
  // Before the first record there is nothing to scroll to.
  auto* scroll = form.findChild<QScrollArea*>("ClientScroll");
  ShowWithClientSize(form, {700, 500});
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  RunData(WriteRecord("a.txt", RecordText(GoodRecordLines())));
  ShowWithClientSize(form, {1024, 730});
  ASSERT_EQ(form.centralWidget()->size(), QSize(1024, 730));
  QWidget* bevel = form.findChild<QWidget*>("Bevel1");
  EXPECT_EQ(paWork()->geometry(), QRect(0, 0, 1024, 730));
  EXPECT_EQ(chart()->geometry(), QRect(1, 1, 1023, 369));
  EXPECT_EQ(meAnalysis()->geometry(), QRect(1, 370, 1023, 360));
  // The bevel keeps its 1032 pixels although the client area is 1024 wide; the part beyond the
  // edge must not bring up a scroll bar.
  EXPECT_EQ(bevel->geometry(), QRect(0, 0, 1032, 2));
  EXPECT_EQ(meAnalysis()->font().pixelSize(), 16);

  const QRect designedPlot = chart()->PlotRect();
  ShowWithClientSize(form, {1600, 981});
  EXPECT_EQ(chart()->geometry(), QRect(1, 1, 1599, 496));
  EXPECT_EQ(meAnalysis()->geometry(), QRect(1, 497, 1599, 484));
  // The window is 576 pixels wider and the chart 127 higher than designed. The plot must gain
  // nearly all of that, which shows that the growth goes to the plot and not to its margins.
  EXPECT_GT(chart()->PlotRect().width(), designedPlot.width() + 500);
  EXPECT_GT(chart()->PlotRect().height(), designedPlot.height() + 100);
  EXPECT_EQ(meAnalysis()->font().pixelSize(), 16);

  // Smaller than the least layout: the controls keep their size and the area scrolls.
  ShowWithClientSize(form, {700, 400});
  EXPECT_EQ(chart()->geometry(), QRect(1, 1, 1023, 369));
  EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
  // 1024 wide and lower than designed (a maximised window on a 1024 x 768
  // screen): no scrolling, the report shrinks and keeps its own scroll bar
  // beside the chart's right edge.
  for (const int height : {705, 556}) {
    ShowWithClientSize(form, {1024, height});
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << height;
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << height;
    EXPECT_EQ(chart()->geometry(), QRect(1, 1, 1023, 369));
    EXPECT_EQ(meAnalysis()->geometry(), QRect(1, 370, 1023, height - 370));
  }
  // Back at the designed size the scroll bars must be gone, so a smaller window leaves nothing
  // behind.
  ShowWithClientSize(form, {1024, 730});
  EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
  EXPECT_TRUE(errors.isEmpty());
}

// How many pixels of the highlight colour an item of the menu bar shows.
int HighlightPixels(QMenuBar* bar, QAction* action) {
  // Grabs only the rectangle of this item, so a highlight elsewhere in the menu bar is not
  // counted.
  const QImage image = bar->grab(bar->actionGeometry(action)).toImage();
  const QColor highlight = bar->palette().color(QPalette::Highlight);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == highlight ? 1 : 0;
  }
  return count;
}

TEST_F(MainWindowTest, KeyboardReachesTheMenuBarWithAccessKeysAHighlightAndDatasKey) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.EnableData();
  auto* bar = form.findChild<QMenuBar*>("MainMenu1");
  // The designed captions, their first letters as access keys.
  EXPECT_EQ(mmOpen()->text(), "&Data");
  EXPECT_EQ(mmSave()->text(), "&Save");
  EXPECT_EQ(form.findChild<QAction*>("mmSaveAnalysis")->text(), "&Analysis");
  EXPECT_EQ(form.findChild<QAction*>("mmSaveChart5sec")->text(), "&Chart");
  EXPECT_EQ(bar->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, bar), 1);
  // The count is zero while the item is not current, which gives the later count after Alt its
  // meaning.
  EXPECT_EQ(HighlightPixels(bar, mmOpen()), 0);

  // Alt alone: the first item is current and looks so.
  bar->setActiveAction(nullptr);
  QApplication::setActiveWindow(&form);
  QTest::keyClick(form.windowHandle(), Qt::Key_Alt);
  QApplication::processEvents();
  ASSERT_EQ(bar->activeAction(), mmOpen());
  // More than a hundred pixels means a filled background and not just a few stray pixels in the
  // highlight colour.
  EXPECT_GT(HighlightPixels(bar, mmOpen()), 100);
  // Leaves the menu bar again, so that Ctrl+D below reaches the window as a shortcut.
  QTest::keyClick(form.windowHandle(), Qt::Key_Escape);

  // Data's own key; Ctrl+O stays the overview's.
  EXPECT_EQ(mmOpen()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  EXPECT_TRUE(kStartHint.contains("Ctrl+D"));
  const std::size_t shown = dialogs->shown.size();
  QTest::keyClick(form.windowHandle(), Qt::Key_D, Qt::ControlModifier);
  // No answer is queued, so the dialog closes as cancelled. Its appearance and its starting folder
  // show that the key ran the Data command.
  ASSERT_EQ(dialogs->shown.size(), shown + 1);
  EXPECT_EQ(dialogs->shown.back().initialFolder, dir.path() + "/Data");
}

// The hint stays for as long as Data is disabled: closing the About box leaves it, and OK removes
// it.
TEST_F(MainWindowTest, StartHintAndWindowMenuButtonShowTheWayIn) {
  auto* hint = form.findChild<QLabel*>("StartHint");
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->isHidden());
  EXPECT_TRUE(hint->text().contains("«О программе»"));
  EXPECT_TRUE(hint->text().contains("Ctrl+Alt+Space"));
  auto* button = form.findChild<QToolButton*>("WindowMenuButton");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->toolTip().contains("Ctrl+Alt+Space"));
  EXPECT_TRUE(button->toolTip().contains("Alt+Space"));
  EXPECT_EQ(button->accessibleName(), "Меню окна");

  form.WMSysCommand(SysCmdAbout);
  about.close();  // the close box: no way in yet
  EXPECT_FALSE(hint->isHidden());
  form.WMSysCommand(SysCmdAbout);
  QTest::keyClick(&about, Qt::Key_Return);
  EXPECT_TRUE(hint->isHidden());
  EXPECT_TRUE(mmOpen()->isEnabled());
  EXPECT_FALSE(mmSave()->isEnabled());  // the states are those of the window as before
  EXPECT_TRUE(paWork()->isHidden());
}

TEST_F(MainWindowTest, PointerOverAMarkerShowsItsLabelBesideItAndEnlargesIt) {
  RunData(WriteRecord("a.txt", RecordText(GoodRecordLines())));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  chart::LineChart* c = chart();
  // Taken before the first hover and compared at the end, to show that hovering leaves no trace in
  // the picture.
  const QImage before = c->grab().toImage();

  MoveMouse(c->PointPixel(0, 2));
  EXPECT_EQ(c->BottomAxisCaption(), "Ответ: 7, Ключи: 8");
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Ответ: 7, Ключи: 8");
  EXPECT_EQ(c->HighlightedPoint(), 2);
  // The marker grows by two pixels on each side, nothing else changes.
  const QImage hovered = c->grab().toImage();
  // Only the highlight is switched off, while the caption keeps its label. The two pictures can
  // therefore differ in nothing but the marker.
  c->SetHighlightedPoint(-1, -1);
  const QImage plain = c->grab().toImage();
  // Puts the highlight back, so the chart is again in the state the hover left before the next
  // move.
  c->SetHighlightedPoint(0, 2);
  const QPoint centre = c->PointPixel(0, 2).toPoint();
  // A square of 13 x 13 pixels, six to each side of the centre, within which the enlarged marker
  // has to stay.
  const QRect grown(centre - QPoint(6, 6), QSize(13, 13));
  int changed = 0;
  for (int y = 0; y < plain.height(); ++y) {
    for (int x = 0; x < plain.width(); ++x) {
      if (plain.pixel(x, y) != hovered.pixel(x, y)) {
        ++changed;
        EXPECT_TRUE(grown.contains(x, y)) << x << "," << y;
      }
    }
  }
  // Without this the loop would also pass if the marker had not grown at all.
  EXPECT_GT(changed, 0);

  // The segment from task 4 to 5 names task 4.
  MoveMouse((c->PointPixel(0, 3) + c->PointPixel(0, 4)) / 2);
  EXPECT_EQ(QToolTip::text(), "Ответ: 3, Ключи: 3");
  EXPECT_EQ(c->HighlightedPoint(), 3);
  // An empty place: the caption names the axis again, tooltip and highlight go.
  MoveMouse((c->PointPixel(1, 0) + c->PointPixel(1, 1)) / 2);
  EXPECT_EQ(c->BottomAxisCaption(), "Номер задачи");
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_EQ(c->HighlightedPoint(), -1);
  EXPECT_EQ(c->grab().toImage(), before);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainWindowTest, ATooltipShowsALabelThatLooksLikeMarkupAsItIs) {
  auto record = GoodRecordLines();
  record[12] = TaskRow("<b>12", "12", "10.0");
  RunData(WriteRecord("a.txt", RecordText(record)));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  MoveMouse(chart()->PointPixel(0, 0));
  const QString label = "Ответ: <b>12, Ключи: 12";
  ASSERT_EQ(chart()->BottomAxisCaption(), label);
  // A tooltip reads text that looks like HTML as markup, so the text is passed to it in escaped
  // form. Turned back into plain text, it must give the label again.
  EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), label);
  // A label without markup signs is passed on as it is.
  EXPECT_EQ(PointToolTipText("Ответ: 12, Ключи: 12"), "Ответ: 12, Ключи: 12");
  QToolTip::hideText();
}

TEST_F(MainWindowTest, ErrorsNameTheirFileAndShowControlCharactersAsEscapes) {
  QStringList places;
  // Takes the place of the fixture's reporter, since this test needs the place as well as the
  // message.
  SetPlacedErrorReporter([&](const QString& text, const QString& place) {
    errors.append(text);
    places.append(place);
  });
  auto bad = GoodRecordLines();
  // Two literals because a hex escape takes in all hex digits that follow it: written together,
  // the 12 would become part of the escape.
  bad[14] = TaskRow("7",
                    "\x0B"
                    "12",
                    "30.0");  // a garbled key field
  const QString path = WriteRecord("garbled.txt", RecordText(bad));
  RunData(path);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "'   \\x0B12' is not a valid integer value.");
  // The bad field is not enough to find the record, so the place names the file, with the
  // separators of the platform.
  EXPECT_EQ(places[0], "Файл: " + QDir::toNativeSeparators(path));

  RunData(WriteRecord("good.txt", RecordText(GoodRecordLines())));
  ASSERT_EQ(errors.size(), 1);
  const QString target = dir.filePath("no folder/x.txt");
  dialogs->answers.push_back(target);
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[1], "Cannot create file " + target + ".");
  EXPECT_EQ(places[1], "");  // the message names the file already
  dialogs->answers.push_back(dir.filePath("no folder/chart"));
  form.findChild<QAction*>("mmSaveChart5sec")->trigger();
  ASSERT_EQ(errors.size(), 3);
  // The message names the file with its ".gif", the name the program tried to create and not the
  // one chosen in the dialog.
  EXPECT_EQ(errors[2], "Cannot create file " + dir.filePath("no folder/chart.gif") + ".");
  EXPECT_EQ(places[2], "");

  // A record that does not read says why beneath its message, before the
  // file; a file that does not open says why in place of the file line.
  const QString empty = WriteRecord("empty.txt", "");
  RunData(empty);
  ASSERT_EQ(errors.size(), 4);
  EXPECT_EQ(errors[3], "'' is not a valid floating point value.");
  // An empty file fails on its first number with a message that says little, so the reason comes
  // first and the file line below it.
  EXPECT_EQ(places[3], "Файл пуст.\nФайл: " + QDir::toNativeSeparators(empty));
  // A folder exists but cannot be read as a file, so the reason differs from that of a missing
  // one.
  RunData(dir.filePath("Data"));
  ASSERT_EQ(errors.size(), 5);
  EXPECT_EQ(errors[4], "Cannot open file " + dir.filePath("Data") + ".");
  EXPECT_EQ(places[4], "Это папка, а не файл.");
  const QString otherKey = dir.filePath("Data/other key.txt");
  // Written directly, because WriteRecord uses kKey. The record itself is good and only the key
  // differs, which the reason given has to point out.
  ASSERT_TRUE(telso::test_support::WriteResultFile(otherKey, RecordText(GoodRecordLines()), "abcdefghi"));
  RunData(otherKey);
  ASSERT_EQ(errors.size(), 6);
  EXPECT_EQ(places[5],
            "Запись не читается этим ключом (DataKey) — возможно, файл записан с другим ключом.\nФайл: " +
                QDir::toNativeSeparators(otherKey));

  // The box: the message as its text, the place beneath, neither read as markup.
  QMessageBox box;
  SetUpErrorBox(box, "'<b>1</b>' is not a valid integer value.", "Файл: /tmp/<i>.txt");
  EXPECT_EQ(box.windowTitle(), "TELSO.OC.An");
  EXPECT_EQ(box.icon(), QMessageBox::Critical);
  EXPECT_EQ(box.text(), "'<b>1</b>' is not a valid integer value.");
  EXPECT_EQ(box.informativeText(), "Файл: /tmp/<i>.txt");
  // A message box detects markup by itself, so each label with text must be set to plain text.
  // Otherwise a field such as "<b>1</b>" would lose its signs.
  for (QLabel* label : box.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
  }
}

// Nothing here installs a translation or a font, so both have to be set on the application before
// the tests run.
TEST(Appearance, QtSpeaksRussianAndEveryWindowUsesTheUiFont) {
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Да");
  EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Нет");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Отмена");

  const QFont ui = UiFont();
  EXPECT_EQ(ui.pixelSize(), 11);
  // QFontInfo tells which font is really used. A family that is missing would be replaced by
  // another, and the two names would differ.
  EXPECT_EQ(QFontInfo(ui).family(), ui.family());  // a face that is installed
  EXPECT_EQ(QApplication::font().family(), ui.family());
  EXPECT_EQ(QApplication::font().pixelSize(), 11);
  // Qt can hold a separate font for a widget class, and it goes before the application's font, so
  // these classes are checked by name.
  for (const char* kind : {"QMessageBox", "QTipLabel", "QMenu", "QAbstractItemView"}) {
    EXPECT_EQ(QApplication::font(kind), ui) << kind;
  }
  EXPECT_EQ(QToolTip::font(), ui);
}

// Runs `step` on the next modal window once it is up.
void OnNextModal(std::function<void(QWidget*)> step) {
  // The timer fires only when an event loop runs, and that is the loop of the modal window itself.
  // Callers therefore register the step first and then open the window, which blocks them.
  QTimer::singleShot(0, [step = std::move(step)] {
    QWidget* modal = nullptr;
    // Waits at most 500 times 10 ms, about five seconds, so a window that never opens fails the
    // test here.
    for (int i = 0; i < 500 && modal == nullptr; ++i) {
      modal = QApplication::activeModalWidget();
      if (modal == nullptr) QTest::qWait(10);
    }
    ASSERT_NE(modal, nullptr);
    step(modal);
  });
}

TEST_F(MainWindowTest, SaveDialogIsReadableAndAsksTheOneReplaceQuestion) {
  const QString existing = dir.filePath("Results/old.txt");
  {
    // Only the file's existence matters, as it makes the save dialog ask about replacing. The
    // block closes it before the dialog runs.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The real Qt dialogs and not the scripted ones, so the steps below have to operate them from
  // inside their own event loops.
  exporting::QtFileDialogs qtDialogs;
  exporting::FileDialogState state{"Запись результатов анализа в txt.файл", dir.filePath("Results"), existing,
                                   "Reults files (*.txt;*gif)|*.TXT;*GIF"};
  QString question, noText;
  QSize firstSize;
  int firstNameColumn = 0;
  auto accept = [](QWidget* modal) {
    auto* dialog = qobject_cast<QDialog*>(modal);
    ASSERT_NE(qobject_cast<QFileDialog*>(modal), nullptr);
    dialog->accept();
  };
  OnNextModal([&](QWidget* modal) {
    firstSize = modal->size();
    firstNameColumn = modal->findChild<QTreeView*>("treeView")->header()->sectionSize(0);
    EXPECT_EQ(modal->windowTitle(), "Запись результатов анализа в txt.файл");
    // The question comes over the dialog; No returns to the dialog.
    OnNextModal([&](QWidget* box) {
      auto* message = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(message, nullptr);
      question = message->text();
      noText = message->button(QMessageBox::No)->text();
      // No is the default button, so pressing Enter without reading does not replace the file.
      EXPECT_EQ(static_cast<QAbstractButton*>(message->defaultButton()), message->button(QMessageBox::No));
      message->button(QMessageBox::No)->click();
      OnNextModal([&](QWidget* again) {
        auto* dialog = qobject_cast<QDialog*>(again);
        ASSERT_NE(qobject_cast<QFileDialog*>(again), nullptr);
        // Size and column width are set to values that the defaults would not give, so the second
        // dialog can be recognised as having taken them over.
        dialog->resize(900, 600);
        dialog->findChild<QTreeView*>("treeView")->header()->resizeSection(0, 321);
        // The second question is answered with Yes, which lets accept finish and the blocked
        // GetSaveFileName return.
        OnNextModal(
            [](QWidget* box2) { qobject_cast<QMessageBox*>(box2)->button(QMessageBox::Yes)->click(); });
        dialog->accept();
      });
    });
    accept(modal);
  });
  const auto chosen = qtDialogs.GetSaveFileName(nullptr, state);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, existing);
  EXPECT_EQ(question, exporting::kReplaceQuestion.arg(QDir::toNativeSeparators(existing)));
  EXPECT_EQ(noText, "&Нет");
  // 860 x 540 where the screen has room (the offscreen screen is smaller).
  EXPECT_EQ(firstSize,
            exporting::FirstDialogSize(QGuiApplication::primaryScreen()->availableGeometry().size()));
  EXPECT_EQ(exporting::FirstDialogSize({1920, 1040}), QSize(860, 540));
  // Nine tenths of the small screen, 800 * 0.9 = 720 and 560 * 0.9 = 504. On the larger one nine
  // tenths would be 1728 x 936, so the 860 x 540 limit applies.
  EXPECT_EQ(exporting::FirstDialogSize({800, 560}), QSize(720, 504));
  EXPECT_GE(firstNameColumn, 300);

  // The next dialog of the session opens as the user left the last one.
  QSize secondSize;
  int secondNameColumn = 0;
  OnNextModal([&](QWidget* modal) {
    secondSize = modal->size();
    secondNameColumn = modal->findChild<QTreeView*>("treeView")->header()->sectionSize(0);
    qobject_cast<QDialog*>(modal)->reject();
  });
  // An open dialog this time, so size and column width carry over from saving to opening as well.
  // Rejecting it gives an empty optional.
  EXPECT_FALSE(qtDialogs.GetOpenFileName(nullptr, state).has_value());
  EXPECT_EQ(secondSize, QSize(900, 600));
  EXPECT_EQ(secondNameColumn, 321);

  // Nothing of the dialogs is kept for the next run.
  QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
  EXPECT_TRUE(settings.allKeys().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(settings.fileName())) << settings.fileName().toStdString();
}

TEST(ErrorReportTest, FailuresReadInTheProgramsOwnWords) {
  QStringList texts;
  SetErrorReporter([&](const QString& text) { texts.append(text); });
  // ReportCurrentException takes no argument and works on the exception being handled, so each
  // failure is really thrown and reported from within a catch block.
  const auto report = [](auto failure) {
    try {
      throw failure;
    } catch (...) {
      ReportCurrentException();
    }
  };
  report(std::bad_alloc());
  // The library's own text, "cannot make absolute path", must not reach the user; only the path is
  // taken from the exception.
  report(std::filesystem::filesystem_error("cannot make absolute path", "/d/a.txt",
                                           std::make_error_code(std::errc::no_such_file_or_directory)));
  // The reporter refers to the local list, so it is removed before the test ends.
  SetErrorReporter({});
  EXPECT_EQ(texts, (QStringList{"Out of memory.", "Cannot open file /d/a.txt."}));
}

}  // namespace
}  // namespace telso::app
