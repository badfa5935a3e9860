#include "tests/support/ScriptedDialogs.h"
#include "analysis/ResultFile.h"
#include "app/ErrorReport.h"
#include "app/TAboutBox.h"
#include "app/TForm1.h"
#include "platform/chart/LineChart.h"
#include "platform/text/Cp1251.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace telso::app {
namespace {

using exporting::FileDialogState;

constexpr std::string_view kKey = "qjvxkzmwp";

std::string Cp(const char* utf8) { return text::Utf8ToCp1251(utf8); }

char Separator() {
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode())
                                                           : '.';
}

std::string Number(const char* digits) {  // "12.5" with the regional separator
  std::string text = digits;
  for (char& c : text) {
    if (c == '.') c = Separator();
  }
  return text;
}

std::string Padded(std::string text, std::size_t width) {
  return std::string(width - text.size(), ' ') + text;
}

// A task row: answer in columns 1-6, key in 18-23, time in 36-44.
std::string Row(const std::string& answer, const std::string& key, const char* time) {
  return Padded(answer, 6) + std::string(11, ' ') + Padded(key, 6) + std::string(12, ' ') +
         Padded(Number(time), 9);
}

// The 17 lines of a plain record; tests replace single lines.
std::vector<std::string> GoodRecord() {
  return {Cp("ОПЕРАТИВНЫЙ СЧЕТ"),
          Cp("Испытуемый 01"),
          "OC-0001",
          "-",
          Cp("Строка 4"), Cp("Строка 5"), Cp("Строка 6"), Cp("Приборов: 5"),
          "-",
          Number("30.0"),
          Number("5.0"),
          Cp("ОТВЕТ   КЛЮЧ   ВРЕМЯ"),
          Row("12", "12", "10.0"),
          Row("15", "15", "20.0"),
          Row("7", "8", "30.0"),
          Row("3", "3", "40.0"),
          Row("9", "9", "50.0")};
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The report as the file must hold it: record lines 0, 1, 4-7, 11-16 with
// empty lines between the groups, CR LF after each.
std::string ExpectedReport(const std::vector<std::string>& r) {
  return Join({r[0], "", r[1], "", r[4], r[5], r[6], r[7], "", r[11], r[12], r[13], r[14], r[15],
               r[16]});
}

// Every byte from 0x01 to 0xFF, spaced so that none scrambles to a byte that
// loading would cut at or expand (NUL, lone CR, lone LF).
std::string AllBytesLine(std::size_t startPosition) {
  std::string line;
  std::size_t position = startPosition;
  auto safe = [&](unsigned char byte) {
    const unsigned char scrambled = byte ^ static_cast<unsigned char>(kKey[position % kKey.size()]);
    return scrambled != 0 && scrambled != '\r' && scrambled != '\n';
  };
  for (int byte = 1; byte <= 0xFF; ++byte) {
    while (!safe(static_cast<unsigned char>(byte))) {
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

class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest()
      : dialogs(std::make_shared<ScriptedDialogs>()),
        form({dir.path() + "/", std::string(kKey), dialogs}),
        about([this] { form.EnableData(); }) {
    form.SetAboutBox(&about);
    SetErrorReporter([this](const QString& text) { errors.append(text); });
    QDir(dir.path()).mkdir("Data");
    QDir(dir.path()).mkdir("Results");
  }
  ~MainWindowTest() override { SetErrorReporter({}); }

  // Writes a scrambled result file and returns its path.
  QString WriteRecord(const QString& name, const std::string& plain) {
    const std::string bytes = analysis::ScrambleText(plain, kKey);
    EXPECT_EQ(analysis::DecodeResultBytes(bytes, kKey), plain) << "fixture does not round-trip";
    const QString path = dir.filePath("Data/" + name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }

  // Runs the Data command, enabled as the About box's OK would.
  void RunData(const QString& path) {
    form.EnableData();
    dialogs->answers.push_back(path);
    mmOpen()->trigger();
  }

  QAction* mmOpen() { return form.findChild<QAction*>("mmOpen"); }
  QAction* mmSave() { return form.findChild<QMenu*>("mmSave")->menuAction(); }
  QWidget* paWork() { return form.findChild<QWidget*>("paWork"); }
  QPlainTextEdit* meAnalysis() { return form.findChild<QPlainTextEdit*>("meAnalysis"); }
  chart::LineChart* chart() { return form.findChild<chart::LineChart*>("Chart5sec"); }

  void MoveMouse(QPointF position) {
    QMouseEvent move(QEvent::MouseMove, position, chart()->mapToGlobal(position), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart(), &move);
  }

  std::string ReadResult(const QString& name) {
    QFile file(dir.filePath("Results/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
  }

  QTemporaryDir dir;
  std::shared_ptr<ScriptedDialogs> dialogs;
  TForm1 form;
  TAboutBox about;
  QStringList errors;
};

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
  QTest::mouseClick(about.findChild<QWidget*>("OKButton"), Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  EXPECT_TRUE(mmOpen()->isEnabled());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainWindowTest, AboutBoxShowsItsTooltipsAlsoWhileTheMainWindowIsActive) {
  form.show();
  form.WMSysCommand(SysCmdAbout);
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ASSERT_FALSE(about.isActiveWindow());
  for (const auto& [name, tip] : {std::pair{"WebLabel", QString("Web Site")},
                                  std::pair{"AppIcon", QString("Click twice here!")}}) {
    QWidget* widget = about.findChild<QWidget*>(name);
    QToolTip::hideText();
    QTest::mouseMove(about.windowHandle(), widget->mapTo(&about, widget->rect().center()));
    for (int wait = 0; wait < 60 && QToolTip::text() != tip; ++wait) QTest::qWait(50);
    EXPECT_TRUE(QToolTip::isVisible()) << name;
    EXPECT_EQ(QToolTip::text(), tip);
  }
  QToolTip::hideText();
}

TEST_F(MainWindowTest, DataCommandShowsTheReportAndTheChart) {
  const auto record = GoodRecord();
  // The bevel line at the top of the client area shows until the work
  // panel covers it.
  QWidget* client = form.centralWidget();
  const QColor background = client->palette().color(QPalette::Window);
  EXPECT_NE(client->grab().toImage().pixelColor(500, 0), background);
  RunData(WriteRecord("a.txt", Join(record)));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(client->grab().toImage().pixelColor(500, 0), background);

  const FileDialogState& shown = dialogs->shown.at(0);
  EXPECT_EQ(shown.title, "Данные по методике \"Оперативный счет\"");
  EXPECT_EQ(shown.initialFolder, dir.path() + "/Data");
  EXPECT_TRUE(shown.fileName.isEmpty());
  EXPECT_EQ(shown.filter, "Data files (*.txt;*.cry)|*.TXT;*CRY");

  EXPECT_TRUE(mmSave()->isEnabled());
  EXPECT_FALSE(paWork()->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form.RecordTag(), "OC-0001");
  EXPECT_EQ(form.SubjectLine(), record[1]);
  const QStringList lines = meAnalysis()->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines[2], "Испытуемый 01");
  EXPECT_EQ(lines[7], "Приборов: 5");

  chart::LineChart* c = chart();
  ASSERT_EQ(c->SeriesCount(), 4);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(c->Series(s).points.size(), 5u);
  EXPECT_EQ(c->Series(0).points[2].colour, 0x0000FFu);  // 7 against key 8
  EXPECT_EQ(c->Series(0).points[1].colour, 0x008000u);
  EXPECT_EQ(c->Series(2).points[0].y, 40.0);
  EXPECT_EQ(c->Series(3).points[4].y, 20.0);
  EXPECT_EQ(c->TitleLines(),
            (QStringList{"График времени решения 5 задач относительно числа приборов",
                         "Приборов: 5"}));
  EXPECT_EQ(c->FootLines(), QStringList{"Испытуемый 01"});
}

TEST_F(MainWindowTest, CancelledDialogChangesNothing) {
  form.EnableData();
  dialogs->answers.push_back(std::nullopt);
  mmOpen()->trigger();
  EXPECT_EQ(dialogs->shown.size(), 1u);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(paWork()->isHidden());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, FailedDataCommandLeavesTheWindowAsItWas) {
  auto bad = GoodRecord();
  bad[0] = "OTHER";
  bad[1] = "OTHER SUBJECT";
  bad[2] = "OC-BAD";
  bad[14] = Row("7", "  12x", "30.0");  // the key field "   12x" fails at task 3

  // First command fails: Save and the panel stay unavailable.
  RunData(WriteRecord("bad.txt", Join(bad)));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "'   12x' is not a valid integer value.");
  EXPECT_FALSE(mmSave()->isEnabled());
  EXPECT_TRUE(paWork()->isHidden());
  EXPECT_TRUE(form.RecordTag().empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  RunData(WriteRecord("good.txt", Join(GoodRecord())));
  ASSERT_EQ(errors.size(), 1);
  const QString report = meAnalysis()->toPlainText();
  const QStringList title = chart()->TitleLines();

  auto empty9 = GoodRecord();
  empty9[9] = "";
  for (const auto& failing : {bad, empty9}) {
    RunData(WriteRecord("bad.txt", Join(failing)));
    EXPECT_EQ(form.RecordTag(), "OC-0001");
    EXPECT_EQ(form.SubjectLine(), GoodRecord()[1]);
    EXPECT_EQ(meAnalysis()->toPlainText(), report);
    EXPECT_EQ(chart()->TitleLines(), title);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(chart()->Series(s).points.size(), 5u);
    EXPECT_TRUE(mmSave()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(errors.last(), "'' is not a valid floating point value.");

  RunData(dir.filePath("Data/none.txt"));
  EXPECT_EQ(errors.last(), "Cannot open file " + dir.filePath("Data/none.txt") + ".");
}

TEST_F(MainWindowTest, HoverWritesThePointLabelIntoTheBottomAxisTitle) {
  RunData(WriteRecord("a.txt", Join(GoodRecord())));
  chart::LineChart* c = chart();
  const QRect plot = c->PlotRect();
  EXPECT_EQ(c->BottomAxisCaption(), "Номер задачи");

  MoveMouse(c->PointPixel(0, 0));
  EXPECT_EQ(c->BottomAxisCaption(), "Ответ: 12, Ключи: 12");
  // The segment between tasks 2 and 3 names task 2.
  MoveMouse((c->PointPixel(0, 1) + c->PointPixel(0, 2)) / 2);
  EXPECT_EQ(c->BottomAxisCaption(), "Ответ: 15, Ключи: 15");
  MoveMouse(QPointF(plot.right() + 5, plot.center().y()));  // outside: unchanged
  EXPECT_EQ(c->BottomAxisCaption(), "Ответ: 15, Ключи: 15");
  // The mean line alone, half way between tasks 1 and 2 (times 10 and 20, mean 30).
  MoveMouse((c->PointPixel(1, 0) + c->PointPixel(1, 1)) / 2);
  EXPECT_EQ(c->BottomAxisCaption(), "Номер задачи");
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MainWindowTest, SaveAnalysisWritesTheRecordBytesUntilTheReportIsEdited) {
  auto record = GoodRecord();
  record[2] = "../OC/0002";
  record[4] = AllBytesLine(Join({record[0], record[1], record[2], record[3]}).size());
  RunData(WriteRecord("all.cry", Join(record)));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

  const QString proposed = dir.path() + "/Results" + QDir::separator() + "__OC_0002 OC.txt";
  dialogs->answers.push_back(proposed);
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(dialogs->shown.back().title, "Запись результатов анализа в txt.файл");
  EXPECT_EQ(dialogs->shown.back().fileName, proposed);
  EXPECT_EQ(dialogs->shown.back().filter, "Reults files (*.txt;*gif)|*.TXT;*GIF");
  EXPECT_EQ(ReadResult("__OC_0002 OC.txt"), ExpectedReport(record));

  meAnalysis()->selectAll();
  meAnalysis()->insertPlainText(QString::fromUtf8("Ж€中\nline"));
  dialogs->answers.push_back(dir.filePath("Results/edited"));
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();
  EXPECT_EQ(ReadResult("edited"), "\xc6\x88?\r\nline\r\n");

  dialogs->answers.push_back(dir.filePath("no folder/x.txt"));
  form.findChild<QAction*>("mmSaveAnalysis")->trigger();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "Cannot create file " + dir.filePath("no folder/x.txt") + ".");
}

}  // namespace
}  // namespace telso::app
