// Save > Protocol and Print in the window (offscreen, scripted dialogs), and
// the save command's name rule and replace question.
#include "PdfTools.h"
#include "ProtocolTestSupport.h"

#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "core/text/Cp1251.h"
#include "qt/app/ErrorReport.h"
#include "qt/app/TForm1.h"
#include "qt/export/AnalysisExport.h"
#include "qt/export/Cp1251String.h"
#include "qt/export/ProtocolExport.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ResultFiles.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace telso::testing {
namespace {

namespace fs = std::filesystem;
using exporting::test_support::ScriptedDialogs;

// The form, the records written by the fixture and the command line run all take their key from
// here; a record scrambled under another key would not open in the window.
constexpr std::string_view kKey = "qjvxkzmwp";

// A decimal point that is not one ASCII character falls back to '.', because the result has to fit
// the single byte that replaces a comma in a record.
char RegionalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  return point.size() == 1 && point.at(0).unicode() < 0x80 ? static_cast<char>(point.at(0).unicode()) : '.';
}

// A sample record with its numbers (mean, SD, task times) in the regional
// decimal separator, as the window reads them.
std::string RegionalRecord(const std::string& plain) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Only lines ended by CRLF are kept, and text after the last CRLF is dropped; joining below
  // gives each kept line its CRLF back.
  for (std::size_t at; (at = plain.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(plain.substr(from, at - from));
  }
  // Indices count from 0, and commas in the other lines stay as they are. A record of fewer than
  // 17 lines makes at() throw instead of passing unnoticed.
  for (const std::size_t i : {9u, 10u, 12u, 13u, 14u, 15u, 16u}) {
    std::replace(lines.at(i).begin(), lines.at(i).end(), ',', RegionalSeparator());
  }
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Drops the empty lines at the end and then one more line, the footer: {"a", "b", "footer", ""}
// gives {"a", "b"}. An empty page stays empty.
std::vector<std::string> WithoutFooter(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (!lines.empty()) lines.pop_back();
  return lines;
}

// Holds a form on a temporary folder whose file dialogs are answered from a script. A test writes
// a record, runs it with RunData, triggers a command and then looks at three places: the files in
// the folder, the dialogs shown and the collected error texts.
class ProtocolWindowTest : public ::testing::Test {
 protected:
  ProtocolWindowTest()
      : dialogs(std::make_shared<ScriptedDialogs>()), form({dir.path() + "/", std::string(kKey), dialogs}) {
    // The reporter captures this fixture, so the destructor has to take it out again before
    // `errors` is gone.
    app::SetErrorReporter([this](const QString& text) { errors.append(text); });
    QDir(dir.path()).mkdir("Data");
    QDir(dir.path()).mkdir("Results");
  }
  ~ProtocolWindowTest() override { app::SetErrorReporter({}); }

  QString WriteRecord(const QString& name, const std::string& plain) {
    // Checks that the text survives scrambling and decoding, so that a bad fixture is told apart
    // from a fault in the window. EXPECT is used since ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_EQ(analysis::DecodeResultBytes(analysis::ScrambleText(plain, kKey), kKey), plain)
        << "fixture does not round-trip";
    const QString path = dir.filePath("Data/" + name);
    EXPECT_TRUE(telso::test_support::WriteResultFile(path, plain, kKey));
    return path;
  }
  // The answer is queued before the action is triggered, because the open dialog takes it from the
  // script while trigger() runs.
  void RunData(const QString& path) {
    form.EnableData();
    dialogs->answers.push_back(path);
    form.findChild<QAction*>("mmOpen")->trigger();
  }
  // For a cancelled dialog a test triggers the action itself and queues no answer.
  void SaveProtocolAs(const QString& answer) {
    dialogs->answers.push_back(answer);
    mmSaveProtocol()->trigger();
  }
  QAction* mmSaveProtocol() { return form.findChild<QAction*>("mmSaveProtocol"); }
  QAction* mmPrint() { return form.findChild<QAction*>("mmPrint"); }
  fs::path Path(const QString& relative) { return fs::path(dir.filePath(relative).toStdString()); }

  // Members are built in this order: the form is given the folder's path and the dialogs, so both
  // have to be declared before it.
  QTemporaryDir dir;
  std::shared_ptr<ScriptedDialogs> dialogs;
  app::TForm1 form;
  // Nothing clears this list within a test, so a later check counts the earlier errors too.
  QStringList errors;
};

TEST_F(ProtocolWindowTest, SaveProtocolWritesThePageTheCliWritesAndAnEditedReportAsEdited) {
  QMenu* save = form.findChild<QMenu*>("mmSave");
  ASSERT_NE(mmSaveProtocol(), nullptr);
  ASSERT_NE(mmPrint(), nullptr);
  const QList<QAction*> items = save->actions();
  // Four items at least, so that at(2) exists and cannot be the last one, which must be Print.
  ASSERT_GE(items.size(), 4);
  EXPECT_EQ(items.at(2), mmSaveProtocol());
  EXPECT_EQ(items.last(), mmPrint());
  EXPECT_EQ(mmSaveProtocol()->text(), "Протокол (PDF)…");
  EXPECT_EQ(mmPrint()->text(), "Печать…");
  EXPECT_EQ(mmPrint()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  // Both commands stay disabled until a record has been run, and are checked again after RunData.
  EXPECT_FALSE(mmSaveProtocol()->isEnabled());
  EXPECT_FALSE(mmPrint()->isEnabled());

  const auto samples = analysis::MakeSampleResultFiles(kKey);
  const std::string plain = RegionalRecord(samples[1].plain);
  const QString record = WriteRecord("record.txt", plain);
  RunData(record);
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_TRUE(mmSaveProtocol()->isEnabled());
  EXPECT_TRUE(mmPrint()->isEnabled());

  SaveProtocolAs(dir.filePath("Results/window"));  // ".pdf" is appended
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  // This is the dialog as it was shown: its file name is the proposal made from the record's tag,
  // not the scripted answer.
  const exporting::FileDialogState& shown = dialogs->shown.back();
  EXPECT_EQ(shown.title, "Запись протокола обследования в PDF-файл");
  EXPECT_EQ(shown.filter, "PDF files (*.pdf)|*.pdf");
  EXPECT_EQ(shown.initialFolder, dir.path() + "/Results");
  EXPECT_EQ(shown.fileName, dir.filePath("Results/OC-2026-0002 OC.pdf"));
  const fs::path window = Path("Results/window.pdf");
  ASSERT_TRUE(fs::exists(window));

  const fs::path cli = Path("cli.pdf");
  // The program gets the key and the separator the window worked with; with another separator it
  // would read the record's numbers differently.
  const ProgramRun run =
      RunCli({"protocol", "--key", std::string(kKey), "--decimal-separator",
              std::string(1, RegionalSeparator()), record.toStdString(), "-o", cli.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The same page: its text, and its pixels down to the footer (which
  // holds the day the page was made).
  const auto windowText = PdfTextLines(window);
  EXPECT_EQ(WithoutFooter(windowText), WithoutFooter(PdfTextLines(cli)));
  EXPECT_TRUE(
      HoldsLinesExactly(windowText, ReportLinesOf(analysis::AnalyseRecord(plain, RegionalSeparator()))));
  const QImage windowPage = RenderPdfPage(window, 100);
  const QImage cliPage = RenderPdfPage(cli, 100);
  ASSERT_EQ(windowPage.size(), cliPage.size());
  // The crop is measured on the window's page and used for both, which is why the sizes are
  // asserted equal first.
  const int footerTop = windowPage.height() - 150;
  EXPECT_EQ(windowPage.copy(0, 0, windowPage.width(), footerTop),
            cliPage.copy(0, 0, cliPage.width(), footerTop));

  // An edited report prints as edited.
  auto* memo = form.findChild<QPlainTextEdit*>("meAnalysis");
  // Blocks count from 0, so this is the third report line. The inserted text replaces the
  // selection, and its runs of spaces must reach the page unshortened.
  QTextCursor cursor(memo->document()->findBlockByNumber(2));
  cursor.select(QTextCursor::LineUnderCursor);
  cursor.insertText("Правка:  испытуемый   №  7");
  SaveProtocolAs(dir.filePath("Results/edited.pdf"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  std::vector<std::string> edited;
  for (const QString& line : exporting::DocumentLines(*memo->document())) {
    edited.push_back(line.toStdString());
  }
  // Makes sure that the expected lines really hold the edit; otherwise the page check below could
  // pass on an unedited report.
  ASSERT_EQ(edited.at(2), "Правка:  испытуемый   №  7");
  EXPECT_TRUE(HoldsLinesExactly(PdfTextLines(Path("Results/edited.pdf")), edited));
}

TEST_F(ProtocolWindowTest, PrintingToAFileProposesTheResultsFolder) {
  const auto samples = analysis::MakeSampleResultFiles(kKey);
  RunData(WriteRecord("record.txt", RegionalRecord(samples[0].plain)));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  // The two marker texts tell a dialog that never appeared from one without the file field.
  QString proposed = QStringLiteral("<no dialog>");
  // The timer has to be set before Print is triggered: the modal dialog holds up trigger(), and
  // its event loop runs this function, which reads the field and closes the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    proposed = file != nullptr ? file->text() : QStringLiteral("<no file field>");
    dialog->reject();
  });
  mmPrint()->trigger();
  EXPECT_EQ(proposed, dir.path() + "/Results" + QDir::separator() + exporting::FromCp1251(form.RecordTag()) +
                          " OC.pdf");
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ProtocolWindowTest, SaveProtocolFailureReachesTheErrorReportAndCancelWritesNothing) {
  const auto samples = analysis::MakeSampleResultFiles(kKey);
  RunData(WriteRecord("record.txt", RegionalRecord(samples[0].plain)));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

  mmSaveProtocol()->trigger();  // the script is empty: Cancel
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_TRUE(QDir(dir.filePath("Results")).isEmpty());

  // The fixture makes only Data and Results, so a file in this folder cannot be created.
  const QString missing = dir.filePath("Nowhere/p.pdf");
  SaveProtocolAs(missing);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors.at(0), "Cannot create file " + missing + ".");

  // A failure whose message does not name the file gets the file line, as
  // the other saves' failures do.
  QStringList places;
  app::SetPlacedErrorReporter([&](const QString& text, const QString& place) {
    errors.append(text);
    places.append(place);
  });
  {
    // The block ends the limit's life before the checks below. The chosen name has no extension,
    // so the reported place also shows that ".pdf" was added.
    const FileSizeLimit limit(4096);  // the page is larger
    SaveProtocolAs(dir.filePath("Results/full"));
  }
  ASSERT_EQ(errors.size(), 2);
  EXPECT_FALSE(errors.at(1).contains("full.pdf")) << errors.at(1).toStdString();
  EXPECT_EQ(places, QStringList{"Файл: " + QDir::toNativeSeparators(dir.filePath("Results/full.pdf"))});
}

// A tag longer than a file name may be is cut, by whole characters, to a
// proposed name the file system takes, and the protocol is saved under it.
TEST_F(ProtocolWindowTest, ALongTagGivesANameTheFileSystemTakes) {
  const auto samples = analysis::MakeSampleResultFiles(kKey);
  std::string plain = RegionalRecord(samples[0].plain);
  // The tag is the third line. In "a\r\nb\r\nTAG" the first CRLF is at 1, the second, searched
  // from 3, is at 4, and the tag starts at 6.
  const std::size_t tagStart = plain.find("\r\n", plain.find("\r\n") + 2) + 2;
  const std::size_t tagEnd = plain.find("\r\n", tagStart);
  std::string tag;
  // Gives 3000 letters, one byte each in CP1251 but two each in UTF-8.
  for (int i = 0; i < 1000; ++i) tag += text::Utf8ToCp1251("Тег");
  plain.replace(tagStart, tagEnd - tagStart, tag);
  RunData(WriteRecord("record.txt", plain));
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

  mmSaveProtocol()->trigger();  // Cancel, to see the proposal
  const QString proposed = dialogs->shown.back().fileName;
  const QString name = QFileInfo(proposed).fileName();
  EXPECT_TRUE(name.startsWith("ТегТег")) << name.toStdString();
  EXPECT_TRUE(name.endsWith(" OC.pdf")) << name.toStdString();
  // The length counts bytes as encoded for the file system, not characters. The lower bound shows
  // that the tag is cut no shorter than it has to be.
  EXPECT_LE(QFile::encodeName(name).size(), 255);
  EXPECT_GT(QFile::encodeName(name).size(), 240);
  SaveProtocolAs(proposed);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  EXPECT_TRUE(QFileInfo::exists(proposed));
}

// The ".pdf" rule and the question before replacing a file of the extended
// name; the name as chosen was already confirmed by the dialog.
TEST(ProtocolSaveTest, AppendsPdfWhenMissingAndAsksBeforeReplacingTheExtendedName) {
  QTemporaryDir dir;
  const auto samples = analysis::MakeSampleResultFiles(kKey);
  const exporting::ProtocolContent content = exporting::ProtocolOfRecord(
      analysis::AnalyseRecord(samples[0].plain, ','), ',', QStringLiteral("record.txt"));
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  // A file that cannot be opened reads as a marker, so the "%PDF-" check fails on it plainly.
  const auto read = [&](const QString& name) {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  };
  QDir(dir.path()).mkdir("Results");  // the folder the dialog is proposed in
  // One existing file for each answer: "old" is replaced after a yes, "keep" must survive a no.
  write("old.pdf", "old");
  write("keep.pdf", "keep");
  // The extension is matched in either case, so "upper.PDF" stays, while "report.txt" gets ".pdf"
  // after its own extension. Choosing "old" leads to the existing "old.pdf", and so to the
  // question.
  const struct {
    const char* chosen;
    const char* written;  // nullptr: nothing written
    bool answer;          // to the replace question
    bool asked;
  } cases[] = {
      {"new", "new.pdf", true, false},         {"new2.pdf", "new2.pdf", true, false},
      {"upper.PDF", "upper.PDF", true, false}, {"report.txt", "report.txt.pdf", true, false},
      {"old", "old.pdf", true, true},          {"keep", nullptr, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    ScriptedDialogs dialogs;
    dialogs.answers.push_back(dir.filePath(c.chosen));
    exporting::FileDialogState state;
    QStringList asked;
    const bool saved = exporting::SaveProtocol(
        nullptr, dialogs, state, dir.path() + "/", QStringLiteral("T/1"),
        [&](const QString& path) {
          asked.append(path);
          return c.answer;
        },
        [&] { return content; });
    // The state keeps the name as chosen, without the added extension. In the proposal the slash
    // of the tag "T/1" becomes "_", as it would otherwise name a folder.
    EXPECT_EQ(state.fileName, dir.filePath(c.chosen));
    EXPECT_EQ(dialogs.shown.at(0).fileName, dir.path() + "/Results/T_1 OC.pdf");
    EXPECT_EQ(asked.size(), c.asked ? 1 : 0);
    EXPECT_EQ(saved, c.written != nullptr);
    if (c.written != nullptr) {
      EXPECT_TRUE(read(c.written).startsWith("%PDF-")) << c.written;
    }
  }
  // A refusal leaves the old bytes alone and does not fall back to a second extension.
  EXPECT_EQ(read("keep.pdf"), "keep");
  EXPECT_FALSE(QFile::exists(dir.filePath("keep.pdf.pdf")));
}

}  // namespace
}  // namespace telso::testing
