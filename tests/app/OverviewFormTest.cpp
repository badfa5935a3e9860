// The overview window with the main window: listing the Data folder,
// opening a row as the Data command would, stepping with Ctrl+PgDown and
// Ctrl+PgUp, following the folder.
#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"
#include "qt/app/ErrorReport.h"
#include "qt/app/TForm1.h"
#include "qt/app/TOverviewForm.h"
#include "qt/export/OverviewExport.h"
#include "tests/support/ResultFiles.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

// Drives a real TForm1 over a temporary folder and compares what its overview shows and opens with
// what the main window's own commands give. The fixture writes encoded records into Data, hands
// the form scripted dialogs and collects reported errors in a list, so a test can queue a file
// name, trigger an action and then look at record tag, saved report and errors. EnableData must
// come before OpenOverview, because the overview action starts disabled. The table helpers go
// through form.Overview() and need it to exist. The printer here lets googletest show a QString as
// text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace telso::app {
namespace {

using exporting::test_support::ScriptedDialogs;

// Used for writing the files, for the form and for the command line run, so that all of them read
// the same records.
constexpr std::string_view kKey = "qjvxkzmwp";

// Records are built as single bytes, so a system decimal point that is longer than one character
// or outside ASCII gives way to '.'. With a decimal comma, "9.25" is written as "9,25".
char Separator() {
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

// A plain record with its tag, subject, mean and first time; `wrong` tasks
// answered wrongly.
std::string Record(const char* tag, const char* subject, const char* mean, const char* time1, int wrong) {
  const auto number = [](std::string text) {
    for (char& c : text) {
      if (c == '.') c = Separator();
    }
    return text;
  };
  const auto row = [&](const char* answer, const char* key, const std::string& time) {
    // Fixed columns: the answer fills the first 17 bytes, the key the next 18, and the time starts
    // at byte 36. "    20" is six bytes and gets eleven spaces. A longer answer or key would be
    // cut by resize, not shift the columns.
    std::string line = answer;
    line.resize(17, ' ');
    line += key;
    line.resize(35, ' ');
    return line + time;
  };
  std::string text;
  // Twelve header lines come before the tasks. Only the texts that may hold Cyrillic go through
  // the Cp1251 conversion. The mean is written as given and is not computed from the times below,
  // so a test can choose it freely.
  for (const std::string& line :
       {std::string("OC"), text::Utf8ToCp1251(subject), std::string(tag), std::string("-"), std::string("4"),
        std::string("5"), std::string("6"), text::Utf8ToCp1251("Обследование"), std::string("-"),
        number(mean), number("1.5"), std::string("tasks")}) {
    text += line + "\r\n";
  }
  // Task 1 carries the caller's time, the others 2.5. Tasks up to `wrong` get key 21 against
  // answer 20: with 2, tasks 1 and 2 are wrong and the rest right.
  for (int task = 1; task <= analysis::kTaskCount; ++task) {
    text += row("    20", task <= wrong ? "    21" : "    20", number(task == 1 ? time1 : "2.5")) + "\r\n";
  }
  return text;
}

class OverviewFormTest : public ::testing::Test {
 protected:
  OverviewFormTest()
      : dialogs(std::make_shared<ScriptedDialogs>()), form({dir.path() + "/", std::string(kKey), dialogs}) {
    // The reporter is global and the lambda holds `this`, so the destructor has to take it away
    // again before the members go.
    SetErrorReporter([this](const QString& text) { errors.append(text); });
    QDir(dir.path()).mkpath("Data/group");
    QDir(dir.path()).mkdir("Results");
    Write("Data/b.txt", Record("OC-B", "Борисов", "30.5", "11", 0));
    Write("Data/group/A.CRY", Record("OC-A", "Анисимова", "9.25", "12", 2));
    Write("Data/c.TXT", std::string());                           // fails: line 9 is empty
    Write("Data/picture.gif", Record("OC-X", "-", "1", "1", 0));  // no result file
  }
  ~OverviewFormTest() override { SetErrorReporter({}); }

  // Returns void because ASSERT_TRUE needs that. A failed write ends this helper only; the calling
  // test runs on, marked as failed.
  void Write(const QString& name, const std::string& plain) {
    ASSERT_TRUE(telso::test_support::WriteResultFile(dir.filePath(name), plain, kKey));
  }
  // Cleaned so that it compares equal, as a string, with the paths OrderedFiles returns.
  QString Data(const QString& name) { return QDir::cleanPath(dir.filePath("Data/" + name)); }

  QAction* Action(const char* name) { return form.findChild<QAction*>(name); }

  // Opens the overview and waits until it has read the folder.
  TOverviewForm* OpenOverview() {
    Action("mmOverview")->trigger();
    TOverviewForm* overview = form.Overview();
    // EXPECT and an explicit return, since the ASSERT macros cannot be used in a function that
    // returns a value. Callers check for null themselves.
    EXPECT_NE(overview, nullptr);
    if (overview == nullptr) return nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(overview));
    // The folder is read while the event loop runs; rows looked at before Loading() ends could be
    // incomplete.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overview->Loading(); }));
    return overview;
  }
  QTableView* Table() { return form.Overview()->findChild<QTableView*>("tvFiles"); }
  // Asks the table's own model, so the row is the one displayed after sorting and filtering, not a
  // position in the folder.
  QString Cell(int row, int column) { return Table()->model()->index(row, column).data().toString(); }
  std::vector<QString> Column(int column) {
    std::vector<QString> cells;
    for (int r = 0; r < Table()->model()->rowCount(); ++r) cells.push_back(Cell(r, column));
    return cells;
  }

  // The report as Save > Analysis writes it now.
  std::string SavedReport(const QString& name) {
    // The answer must be queued before the trigger, because the command asks for the file name
    // while it runs. A report that was not written comes back as "<missing>" and so differs from a
    // real one.
    dialogs->answers.push_back(dir.filePath("Results/" + name));
    Action("mmSaveAnalysis")->trigger();
    QFile file(dir.filePath("Results/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
  }

  void DoubleClick(int row) {
    QTableView* table = Table();
    // visualRect is in viewport coordinates, hence the mouse events go to the viewport and not to
    // the table.
    const QRect cell = table->visualRect(table->model()->index(row, analysis::ovFile));
    // As a window system delivers it: a click, then the double click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  void StepKey(Qt::Key key) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Sent to the window handle, so the key takes the window system's path, shortcuts included,
    // and not straight to one widget. The form must have been shown before: it has no handle until
    // then, and it must be active.
    QTest::keyClick(form.windowHandle(), key, Qt::ControlModifier);
  }

  // The order of these members matters: the form is constructed from the folder's path and the
  // dialogs, and on destruction the folder is removed after the form is gone.
  QTemporaryDir dir;
  std::shared_ptr<ScriptedDialogs> dialogs;
  TForm1 form;
  QStringList errors;
};

TEST_F(OverviewFormTest, ListsTheDataFolderWithFailingFilesInTheErrorColour) {
  EXPECT_FALSE(Action("mmOverview")->isEnabled());
  EXPECT_EQ(Action("mmOverview")->text(), "Обзор");
  EXPECT_EQ(Action("mmOverview")->shortcut(), QKeySequence("Ctrl+O"));
  form.EnableData();  // the About box's OK
  ASSERT_TRUE(Action("mmOverview")->isEnabled());
  TOverviewForm* overview = OpenOverview();
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(overview->windowTitle(), "Обзор данных");
  EXPECT_TRUE(overview->isVisible());
  EXPECT_FALSE(overview->isModal());

  EXPECT_EQ(Column(analysis::ovFile), (std::vector<QString>{"b.txt", "c.TXT", "group/A.CRY"}));
  // A failing file shows its message in the tag column, and the cell spans from there to the last
  // column.
  EXPECT_EQ(Column(analysis::ovTag),
            (std::vector<QString>{"OC-B", "'' is not a valid floating point value. Файл пуст.", "OC-A"}));
  EXPECT_EQ(Cell(2, analysis::ovSubject), "Анисимова");
  EXPECT_EQ(Cell(2, analysis::ovExamination), "Обследование");
  EXPECT_EQ(Cell(2, analysis::ovMean), QString("9.25").replace('.', QLatin1Char(Separator())));
  EXPECT_EQ(Cell(2, analysis::ovWrong), "2");
  // The record holds "12"; the overview shows times with two decimals.
  EXPECT_EQ(Cell(2, analysis::ovTime1), QString("12.00").replace('.', QLatin1Char(Separator())));
  EXPECT_EQ(Table()->model()->index(1, analysis::ovTag).data(Qt::ForegroundRole).value<QColor>(),
            QColor(255, 0, 0));
  EXPECT_EQ(Table()->columnSpan(1, analysis::ovTag), analysis::ovColumnCount - analysis::ovTag);
  EXPECT_FALSE(Table()->model()->index(0, analysis::ovTag).data(Qt::ForegroundRole).isValid());

  // Sorting numbers as numbers (9.25 before 30.5), the failing file last.
  Table()->horizontalHeader()->setSortIndicator(analysis::ovMean, Qt::AscendingOrder);
  EXPECT_EQ(Column(analysis::ovFile), (std::vector<QString>{"group/A.CRY", "b.txt", "c.TXT"}));
  // Descending is not the plain reverse of ascending: the failing file stays at the end both ways.
  Table()->horizontalHeader()->setSortIndicator(analysis::ovMean, Qt::DescendingOrder);
  EXPECT_EQ(Column(analysis::ovFile), (std::vector<QString>{"b.txt", "group/A.CRY", "c.TXT"}));

  // Lower case finds the subject "Анисимова", which does not occur in the file name. OrderedFiles
  // follows the filter as well as the sorting.
  overview->findChild<QLineEdit*>("edFilter")->setText("анис");
  EXPECT_EQ(Column(analysis::ovFile), (std::vector<QString>{"group/A.CRY"}));
  EXPECT_EQ(overview->OrderedFiles(), QStringList{Data("group/A.CRY")});
}

TEST_F(OverviewFormTest, OpeningARowDoesWhatTheDataCommandDoes) {
  form.EnableData();
  dialogs->answers.push_back(Data("group/A.CRY"));
  Action("mmOpen")->trigger();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  // The Data command's report and memo are the reference for the double click further down.
  const std::string byData = SavedReport("data.txt");
  const QString memoByData = form.findChild<QPlainTextEdit*>("meAnalysis")->toPlainText();
  // Produces errors[0], the reference message for the failing row.
  dialogs->answers.push_back(Data("c.TXT"));
  Action("mmOpen")->trigger();
  ASSERT_EQ(errors.size(), 1);

  TOverviewForm* overview = OpenOverview();
  ASSERT_NE(overview, nullptr);
  dialogs->answers.push_back(Data("b.txt"));
  Action("mmOpen")->trigger();  // another record in the window first
  ASSERT_EQ(form.RecordTag(), "OC-B");

  DoubleClick(2);  // group/A.CRY
  EXPECT_EQ(form.RecordTag(), "OC-A");
  EXPECT_EQ(form.findChild<QPlainTextEdit*>("meAnalysis")->toPlainText(), memoByData);
  EXPECT_EQ(SavedReport("overview.txt"), byData);
  EXPECT_EQ(Table()->currentIndex().row(), 2);
  EXPECT_TRUE(Table()->selectionModel()->isRowSelected(2, {}));
  // No wait cursor may be left behind after opening.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // A failing file: the same report as the Data command gave, the window unchanged.
  Table()->setFocus();
  Table()->setCurrentIndex(Table()->model()->index(1, 0));
  QTest::keyClick(Table(), Qt::Key_Return);
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[1], errors[0]);
  EXPECT_EQ(form.RecordTag(), "OC-A");
  EXPECT_EQ(SavedReport("after-failure.txt"), byData);
}

TEST_F(OverviewFormTest, CtrlPageKeysStepThroughTheOverviewsOrderAlsoWhenItIsClosed) {
  form.show();
  form.EnableData();
  TOverviewForm* overview = OpenOverview();
  ASSERT_NE(overview, nullptr);
  Table()->horizontalHeader()->setSortIndicator(analysis::ovMean, Qt::AscendingOrder);
  // A.CRY (9.25), b.txt (30.5), c.TXT (failing)
  DoubleClick(0);
  ASSERT_EQ(form.RecordTag(), "OC-A");

  StepKey(Qt::Key_PageDown);
  EXPECT_EQ(form.RecordTag(), "OC-B");
  // Stepping from the main window moves the overview's current row from 0 to 1.
  EXPECT_EQ(Table()->currentIndex().row(), 1);  // the row follows

  overview->close();
  StepKey(Qt::Key_PageDown);  // the failing file: reported, and the step counts
  EXPECT_EQ(errors, QStringList{"'' is not a valid floating point value."});
  EXPECT_EQ(form.RecordTag(), "OC-B");
  StepKey(Qt::Key_PageDown);  // the end: nothing
  EXPECT_EQ(errors.size(), 1);
  // The position stands on c.TXT, the third file, so the first step back opens b.txt and the
  // second reaches A.CRY.
  StepKey(Qt::Key_PageUp);
  StepKey(Qt::Key_PageUp);
  EXPECT_EQ(form.RecordTag(), "OC-A");
  StepKey(Qt::Key_PageUp);  // the start: nothing
  EXPECT_EQ(form.RecordTag(), "OC-A");
  EXPECT_EQ(errors.size(), 1);
}

TEST_F(OverviewFormTest, FollowsTheFolderWhileShown) {
  form.EnableData();
  TOverviewForm* overview = OpenOverview();
  ASSERT_NE(overview, nullptr);
  ASSERT_EQ(Table()->model()->rowCount(), 3);

  Write("Data/group/new.txt", Record("OC-N", "Новиков", "1", "1", 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Table()->model()->rowCount() == 4; }));
  Write("Data/c.TXT", Record("OC-C", "Царёв", "2", "3", 5));  // mended
  // Waits on the cell, not on the row count, which stays at 4 when an existing file is rewritten.
  // In name order c.TXT is still row 1, after b.txt.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(1, analysis::ovTag) == "OC-C"; }));
  EXPECT_EQ(Cell(1, analysis::ovWrong), "5");
  QFile::remove(dir.filePath("Data/b.txt"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Table()->model()->rowCount() == 3; }));
  EXPECT_EQ(Column(analysis::ovFile), (std::vector<QString>{"c.TXT", "group/A.CRY", "group/new.txt"}));
}

TEST_F(OverviewFormTest, FilterBoxKeysLeadIntoTheListAndEscapeCloses) {
  form.show();
  form.EnableData();
  TOverviewForm* overview = OpenOverview();
  ASSERT_NE(overview, nullptr);
  auto* filter = overview->findChild<QLineEdit*>("edFilter");
  filter->setFocus();
  QTest::keyClicks(filter, "txt");  // b.txt, c.TXT
  QTest::keyClick(filter, Qt::Key_Down);
  EXPECT_TRUE(Table()->hasFocus());
  EXPECT_EQ(Table()->currentIndex().row(), 0);
  filter->setFocus();
  // Return in the filter box opens the current row, b.txt, without moving to the list first.
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_EQ(form.RecordTag(), "OC-B");
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  // The record comes to the front, over the overview.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }));

  QApplication::setActiveWindow(overview);  // as a click on it would
  ASSERT_EQ(QApplication::activeWindow(), overview);
  QTest::keyClick(overview->windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(overview->isVisible());
}

TEST_F(OverviewFormTest, LongTextsAreCutInTheMiddleWithTheWholeAsTooltipAndWideTablesStretch) {
  form.EnableData();
  TOverviewForm* overview = OpenOverview();
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(Table()->textElideMode(), Qt::ElideMiddle);
  const QModelIndex file = Table()->model()->index(2, analysis::ovFile);
  EXPECT_EQ(file.data(Qt::ToolTipRole).toString(), "group/A.CRY");
  EXPECT_FALSE(Table()->model()->index(2, analysis::ovMean).data(Qt::ToolTipRole).isValid());

  overview->resize(1800, 500);
  // Lets the new size reach the table before its columns are measured.
  QApplication::processEvents();
  int total = 0;
  for (int c = 0; c < analysis::ovColumnCount; ++c) total += Table()->horizontalHeader()->sectionSize(c);
  // The columns fill the viewport exactly: a smaller sum would leave a gap, a larger one would
  // need the scroll bar.
  EXPECT_EQ(total, Table()->viewport()->width());
  EXPECT_EQ(Table()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(OverviewFormTest, StepsByNameBeforeTheOverviewWasOpenedAndSaysSoAtTheEnds) {
  form.show();
  form.EnableData();
  // With no overview made yet, the steps take the Data folder in name order and the first one
  // opens the first file.
  ASSERT_EQ(form.Overview(), nullptr);
  StepKey(Qt::Key_PageDown);  // b.txt, c.TXT (failing), group/A.CRY
  EXPECT_EQ(form.RecordTag(), "OC-B");
  StepKey(Qt::Key_PageDown);
  EXPECT_EQ(errors.size(), 1);
  StepKey(Qt::Key_PageDown);
  EXPECT_EQ(form.RecordTag(), "OC-A");
  StepKey(Qt::Key_PageDown);
  EXPECT_EQ(form.RecordTag(), "OC-A");
  EXPECT_EQ(form.findChild<QLabel*>("Notice")->text(), "Это последний файл списка");
  // Back from A.CRY: c.TXT fails a second time, which makes two errors, then b.txt opens, and the
  // third step meets the start and shows the notice.
  StepKey(Qt::Key_PageUp);
  StepKey(Qt::Key_PageUp);
  StepKey(Qt::Key_PageUp);
  EXPECT_EQ(form.RecordTag(), "OC-B");
  EXPECT_EQ(form.findChild<QLabel*>("Notice")->text(), "Это первый файл списка");
  EXPECT_EQ(errors.size(), 2);
}

TEST_F(OverviewFormTest, SavesTheSameCsvAsTheCommandLineSummary) {
  form.EnableData();
  TOverviewForm* overview = OpenOverview();
  ASSERT_NE(overview, nullptr);
  auto* button = overview->findChild<QPushButton*>("btExport");
  ASSERT_NE(button, nullptr);
  // Given without an extension; the file is saved as обзор.csv.
  dialogs->answers.push_back(dir.filePath("Results/обзор"));
  button->click();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_EQ(dialogs->shown.back().fileName, dir.path() + "/Results/Обзор данных.csv");
  EXPECT_EQ(dialogs->shown.back().initialFolder, dir.path() + "/Results");
  QFile saved(dir.filePath("Results/обзор.csv"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray bytes = saved.readAll();

  QProcess cli;
  cli.start(
      QStringLiteral(TELSO_CLI_PATH),
      {"summary", "--key", QString::fromLatin1(kKey.data(), kKey.size()), "--csv", dir.path() + "/Data"});
  ASSERT_TRUE(cli.waitForFinished(30000));
  // Byte for byte, so encoding mark, line ends and row order must agree too. The overview is
  // neither sorted nor filtered here.
  EXPECT_EQ(bytes, cli.readAllStandardOutput());
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(bytes.count("\r\n"), 3);  // the header and the two records that read
  EXPECT_EQ(form.findChild<QLabel*>("Notice")->text(), "Сохранено: обзор.csv");

  saved.close();
  // The same name again: the question under the CSV dialog's own title;
  // "No" keeps the file.
  dialogs->answers.push_back(dir.filePath("Results/обзор"));
  QString caption = QStringLiteral("<no question>");
  // Set up before the click, because the click does not return while the question is open. The
  // timer fires inside the message box's own event loop and answers it; otherwise the test would
  // hang there.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    caption = box->windowTitle();
    box->button(QMessageBox::No)->click();
  });
  button->click();
  EXPECT_EQ(caption, exporting::kOverviewCsvDialogTitle);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), bytes);
  saved.close();

  // Without the Results folder: the proposed name cannot be created.
  ASSERT_TRUE(QDir(dir.filePath("Results")).removeRecursively());
  button->click();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0],
            "Cannot create file " + dir.path() + "/Results" + QDir::separator() + "Обзор данных.csv.");
}

}  // namespace
}  // namespace telso::app
