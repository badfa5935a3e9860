// Result files given from outside the Data dialog: on the command line and
// dropped on the window.
#include "qt/app/GivenRecord.h"

#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"
#include "core/text/NumberFormat.h"
#include "qt/app/ErrorReport.h"
#include "qt/app/TAboutBox.h"
#include "qt/app/TForm1.h"
#include "tests/support/GoodRecord.h"
#include "tests/support/ResultFiles.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telso::app {
namespace {

// The form and Write both use this key, since a record scrambled with one key does not read with
// another.
constexpr std::string_view kKey = "qjvxkzmwp";

// The good record with `title` as its first line.
std::string Record(const char* title) {
  std::vector<std::string> lines = test_support::GoodRecordLines();
  // The literal is UTF-8 while the record holds CP1251 bytes, so ReportTitle matches it only once
  // loading has converted it back.
  lines[0] = text::Utf8ToCp1251(title);
  return test_support::RecordText(lines);
}

// The list begins with the program's own name, so a lone entry or an empty second one gives an
// empty result. A relative name is resolved against the current folder, so "sub/../OC 1.TXT" loses
// its "sub/..", and a file URL is percent-decoded: %D0%B0 becomes the Cyrillic а and %20 a space.
TEST(RecordFileArgumentTest, TakesTheFirstArgumentAsAFullFileName) {
  const QString here = QDir::currentPath();
  const struct {
    QStringList arguments;
    QString expected;
  } cases[] = {
      {{"telso-oc"}, ""},
      {{"telso-oc", ""}, ""},
      {{"telso-oc", "rec.cry"}, here + "/rec.cry"},
      {{"telso-oc", "sub/../OC 1.TXT"}, here + "/OC 1.TXT"},
      {{"telso-oc", "/data/a.cry", "/data/b.cry"}, "/data/a.cry"},
      {{"telso-oc", "file:///data/%D0%B0%20b.cry"}, "/data/а b.cry"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordFileArgument(c.arguments), QDir::toNativeSeparators(c.expected))
        << c.arguments.join(' ').toStdString();
  }
}

TEST(DroppedRecordFileTest, TakesTheFirstLocalFile) {
  QMimeData files;
  // The web address stands first on purpose: the first local file is wanted, not the first URL,
  // and later files are ignored.
  files.setUrls({QUrl("https://example.org/a.cry"), QUrl::fromLocalFile("/data/b.cry"),
                 QUrl::fromLocalFile("/data/c.cry")});
  EXPECT_EQ(DroppedRecordFile(&files), QDir::toNativeSeparators("/data/b.cry"));

  QMimeData remote;
  remote.setUrls({QUrl("https://example.org/a.cry")});
  QMimeData text;
  text.setText("/data/b.cry");
  // A web address, plain text that merely looks like a path, and a null pointer all count as no
  // file.
  for (const QMimeData* none : std::initializer_list<const QMimeData*>{&remote, &text, nullptr}) {
    EXPECT_TRUE(DroppedRecordFile(none).isEmpty());
  }
}

// Holds a window that never had EnableData called, so each test starts with Data disabled. Write
// makes the files, Drop plays the drag, and errors collects what is reported.
class GivenRecordTest : public testing::Test {
 protected:
  GivenRecordTest()
      : dialogs(std::make_shared<exporting::test_support::ScriptedDialogs>()),
        form({dir.path() + "/", std::string(kKey), dialogs}),
        about([this] { form.EnableData(); }) {
    form.SetAboutBox(&about);
    // Message and place are joined with " | ", so that one comparison checks both.
    SetPlacedErrorReporter(
        [this](const QString& text, const QString& place) { errors.append(text + " | " + place); });
  }
  // The reporter writes to this fixture's errors, so it is replaced before the members are
  // destroyed.
  ~GivenRecordTest() override { SetErrorReporter({}); }

  QString Write(const QString& name, const char* title) {
    const QString path = QDir::toNativeSeparators(dir.filePath(name));
    const std::string plain = Record(title);
    // Confirms that this text survives scrambling and decoding, so that a later failure points at
    // the window and not at the fixture.
    EXPECT_EQ(analysis::DecodeResultBytes(analysis::ScrambleText(plain, kKey), kKey), plain);
    EXPECT_TRUE(test_support::WriteResultFile(path, plain, kKey));
    return path;
  }

  QAction* mmOpen() { return form.findChild<QAction*>("mmOpen"); }
  // mmSave is a menu, so its enabled state is read from the action that stands for it in the menu
  // bar.
  bool SaveEnabled() { return form.findChild<QMenu*>("mmSave")->menuAction()->isEnabled(); }
  QWidget* paWork() { return form.findChild<QWidget*>("paWork"); }
  QPlainTextEdit* meAnalysis() { return form.findChild<QPlainTextEdit*>("meAnalysis"); }
  QString ReportTitle() { return meAnalysis()->toPlainText().section('\n', 0, 0); }

  // Drags `mime` onto `target` and drops it there; whether the drag was
  // taken.
  bool Drop(QWidget* target, const QMimeData& mime) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused drag gets no drop event, just as in a real drag, so the caller sees false and
    // nothing can open.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // the file stays where it was
    QApplication::processEvents();                 // the file opens once the drop is over
    return true;
  }

  // Stands before form because members are initialised in this order and form takes its folder
  // from dir.path().
  QTemporaryDir dir;
  std::shared_ptr<exporting::test_support::ScriptedDialogs> dialogs;
  TForm1 form;
  TAboutBox about;
  QStringList errors;
};

// A record given from outside opens although Data is disabled, and opening it must not enable Data
// as a side effect.
TEST_F(GivenRecordTest, OpensAsTheDataDialogsChoiceWhileDataStaysBehindTheAboutBox) {
  form.OpenGivenRecord(Write("first.cry", "ПЕРВЫЙ"));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_FALSE(paWork()->isHidden());
  EXPECT_TRUE(SaveEnabled());
  EXPECT_EQ(ReportTitle(), "ПЕРВЫЙ");
  EXPECT_FALSE(mmOpen()->isEnabled());

  // Only the About box's OK enables Data; then it opens files as before.
  form.WMSysCommand(SysCmdAbout);
  QTest::keyClick(&about, Qt::Key_Return);
  ASSERT_TRUE(mmOpen()->isEnabled());
  dialogs->answers.push_back(Write("second.cry", "ВТОРОЙ"));
  mmOpen()->trigger();
  EXPECT_EQ(ReportTitle(), "ВТОРОЙ");
}

TEST_F(GivenRecordTest, AFileThatFailsIsReportedWithItsNameAndChangesNothing) {
  form.OpenGivenRecord(Write("good.cry", "ХОРОШИЙ"));
  const QString missing = QDir::toNativeSeparators(dir.filePath("missing.cry"));
  form.OpenGivenRecord(missing);
  ASSERT_EQ(errors.size(), 1);
  // The part before the bar is the message, the part after it the place, which here gives the
  // reason instead of a file line.
  EXPECT_EQ(errors[0], "Cannot open file " + missing + ". | Такого файла нет.");
  EXPECT_EQ(ReportTitle(), "ХОРОШИЙ");
}

TEST_F(GivenRecordTest, ADroppedFileOpensOnTheWindowAndOnTheReport) {
  form.resize(1024, 760);
  QMimeData first;
  first.setUrls({QUrl::fromLocalFile(Write("first.txt", "ПЕРВЫЙ"))});
  ASSERT_TRUE(Drop(&form, first));
  EXPECT_EQ(ReportTitle(), "ПЕРВЫЙ");
  EXPECT_FALSE(mmOpen()->isEnabled());

  // On the report the file opens too, rather than its name being typed in.
  QMimeData second;
  second.setUrls({QUrl::fromLocalFile(Write("second.cry", "ВТОРОЙ"))});
  second.setText("typed");
  // The viewport is the target because a text edit receives its drag and drop events there.
  ASSERT_TRUE(Drop(meAnalysis()->viewport(), second));
  EXPECT_EQ(ReportTitle(), "ВТОРОЙ");
  EXPECT_FALSE(meAnalysis()->toPlainText().contains("typed"));

  QMimeData missing;
  missing.setUrls({QUrl::fromLocalFile(dir.filePath("missing.cry"))});
  // The drag is taken on the strength of its local URL alone; that the file is missing shows only
  // on opening, as one reported error.
  ASSERT_TRUE(Drop(&form, missing));
  EXPECT_EQ(errors.size(), 1);
  EXPECT_EQ(ReportTitle(), "ВТОРОЙ");
}

TEST_F(GivenRecordTest, TheWindowTakesNoDropWithoutALocalFile) {
  QMimeData text;
  text.setText("/data/a.cry");
  EXPECT_FALSE(Drop(&form, text));
  QMimeData remote;
  remote.setUrls({QUrl("https://example.org/a.cry")});
  EXPECT_FALSE(Drop(&form, remote));
  EXPECT_TRUE(paWork()->isHidden());
  EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace telso::app
