/*
 * Checks what happens to an analysis between the tag a user types and the file on disk: the tag
 * becomes a safe name, files are filtered and ordered for the dialogs, lines become bytes, and the
 * bytes are saved whole or not at all. The first tests run tables of cases through functions that
 * need no disk. The later ones share a fixture with a temporary folder and compare both the saved
 * bytes and the folder listing, so a helper file left behind fails them too. The last test joins
 * the parts, running SaveAnalysis on scripted dialog answers.
 */
#include "qt/export/AnalysisExport.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/ExportError.h"
#include "qt/export/FileDialogs.h"
#include "qt/export/SafeFileName.h"
#include "tests/support/FileFaults.h"
#include "tests/support/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include <ostream>

// GoogleTest finds PrintTo by the argument's namespace. QString lives in the global one, so this
// stands outside telso; inside it, failures would not print the text readably.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace telso::exporting {
namespace {

// A file that cannot be opened gives "<missing>", which keeps it apart from an empty file, read as
// "".
std::string ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

// A pair of dots becomes one underscore, as does each slash: "../../etc/passwd" starts with two
// pairs and two slashes, hence four underscores. Pairs are taken from the left, so "a...b" keeps
// its third dot. A single dot is replaced only at the start. Of the characters from 0x80 up, 0x9F
// is still replaced and 0xA0 stays.
TEST(SafeFileName, ReplacesWhatCouldLeaveTheFolderOrBreakTheName) {
  const struct {
    QString tag, safe;
  } cases[] = {
      {"OC-2026-0001", "OC-2026-0001"},
      {"Иванов И.И. 12", "Иванов И.И. 12"},  // single dots and Cyrillic stay
      {"../../etc/passwd", "____etc_passwd"},
      {"..\\..\\x", "____x"},
      {"a...b", "a_.b"},
      {"C:tag", "C_tag"},
      {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
      {QString("tab\there") + QChar(0x01) + QChar(0x7F), "tab_here__"},
      {QString("c1") + QChar(0x80) + QChar(0x98) + QChar(0x9F) + QChar(0xA0) + "end",
       QString("c1___") + QChar(0xA0) + "end"},
      {".", "_"},
      {".hidden.tag", "_hidden.tag"},
      {"...", "_."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.tag), c.safe) << c.tag.toStdString();
}

// "*CRY" asks only for the ending, so "bcry" and "record.xcry" match, while "*.TXT" needs its dot
// and refuses "atxt". The pattern must reach the end of the name, which rules out "a.txt.bak".
TEST(MatchesFilePatterns, PatternsWithoutDotMatchAnyEndingInAnyCase) {
  const QString data = "*.TXT;*CRY";
  const QString results = "*.TXT;*GIF";
  const struct {
    QString name, patterns;
    bool matches;
  } cases[] = {
      {"a.txt", data, true},        {"A.TXT", data, true},       {"b.Cry", data, true},
      {"bcry", data, true},         {"record.xcry", data, true}, {"a.txt.bak", data, false},
      {"atxt", data, false},        {"a.cr", data, false},       {"/x/y/z.CRY", data, true},
      {"chart.gif", results, true}, {"chartGIF", results, true}, {"c.cry", results, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesFilePatterns(c.name, c.patterns), c.matches) << c.name.toStdString();
  }
  EXPECT_EQ(FilterDescription("Data files (*.txt;*.cry)|*.TXT;*CRY"), "Data files (*.txt;*.cry)");
}

// Digits compare as characters, so "OC 10.txt" comes before "oc 2.txt". A name is not before
// itself, as a sort needs from its comparison.
TEST(ListsBefore, FoldersFirstThenNamesInAnyCase) {
  const struct {
    bool leftIsFolder;
    QString left;
    bool rightIsFolder;
    QString right;
    bool before;
  } cases[] = {
      {true, "sub", false, "a.txt", true},     {false, "a.txt", true, "sub", false},
      {true, "Zed", true, "alpha", false},     {false, "a_empty.txt", false, "OC-1.txt", true},
      {false, "u.TXT", false, "v.cry", true},  {false, "OC 10.txt", false, "oc 2.txt", true},
      {false, "x.TXT", false, "x.TXT", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListsBefore(c.leftIsFolder, c.left, c.rightIsFolder, c.right), c.before)
        << c.left.toStdString() << " / " << c.right.toStdString();
  }
}

TEST(AnalysisFileBytes, EveryLineEndsInCrLfAndUnmappableCharactersBecomeQuestionMarks) {
  // Byte strings pass through unconverted, even 0x98, which has no character in Windows-1251.
  EXPECT_EQ(AnalysisFileBytes(std::vector<std::string>{"a", "", "\x01\xff\x98"}),
            "a\r\n\r\n\x01\xff\x98\r\n");
  // "Ж" and the euro sign have Windows-1251 bytes; the ideograph has none.
  EXPECT_EQ(AnalysisFileBytes(QStringList{QString::fromUtf8("Ж€中"), ""}), "\xc6\x88?\r\n\r\n");

  // QTextDocument::toPlainText would turn the no-break space into a plain one, so the lines must
  // keep it. The newline at the end opens a third, empty line.
  QTextDocument document;
  document.setPlainText(QString("one") + QChar(0x00A0) + "two\nthree\n");
  EXPECT_EQ(DocumentLines(document), (QStringList{QString("one") + QChar(0x00A0) + "two", "three", ""}));

  // A memo emptied by hand saves an empty file; one empty line is a line.
  const struct {
    QString text;
    std::string bytes;
  } edited[] = {{"", ""}, {"\n", "\r\n\r\n"}, {" ", " \r\n"}};
  for (const auto& c : edited) {
    document.setPlainText(c.text);
    EXPECT_EQ(AnalysisFileBytes(DocumentLines(document)), c.bytes) << c.text.toStdString();
  }
}

// GoogleTest builds a new fixture for each test, so each starts in an empty folder, which
// QTemporaryDir removes afterwards.
class FileSaveTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(FileSaveTest, WritesAndReplacesWholeFiles) {
  SaveFileAtomically(Path("a.txt"), "old contents");
  // The length is given because a view made from the bare literal would stop at the zero byte,
  // after 3 of the 5 bytes. The new text is also shorter than the old, so a leftover tail would
  // show.
  SaveFileAtomically(Path("a.txt"), std::string_view("new\0x", 5));
  EXPECT_EQ(ReadAll(Path("a.txt")), std::string("new\0x", 5));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.txt"});
}

TEST_F(FileSaveTest, FailureNamesThePath) {
  const QString missing = Path("no such folder/a.txt");
  try {
    SaveFileAtomically(missing, "x");
    FAIL() << "no error";
  } catch (const ExportError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create file " + missing.toStdString());
  }

  // A folder already standing at the target path must end in the same error type.
  QDir(dir.path()).mkdir("folder");
  EXPECT_THROW(SaveFileAtomically(Path("folder"), "x"), ExportError);
}

// On POSIX systems a rename needs rights on the folder, not on the file it replaces, so the
// folder's rights alone would let a new file take the place of ro.txt. The file's own mode has to
// count.
TEST_F(FileSaveTest, ReadOnlyFileIsRefusedAndKept) {
  SaveFileAtomically(Path("ro.txt"), "keep");
  QFile::setPermissions(Path("ro.txt"),
                        QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // Even in a folder anyone may write to.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::WriteOther |
                                        QFileDevice::ExeOther);
  // Gives the outcome as text, so one comparison below serves both ways of running it; "written"
  // can never equal the expected message.
  const auto attempt = [this] {
    try {
      SaveFileAtomically(Path("ro.txt"), "lost");
      return std::string("written");
    } catch (const ExportError& error) {
      return std::string(error.what());
    }
  };
  // Root may write any file: the save is then tried as a user without rights.
  std::optional<std::string> outcome = telso::testing::RunAsNobody(attempt);
  // Without an outcome from the other user, the save is tried with the test's own rights. If
  // ro.txt opens for writing despite its mode, no refusal can be expected. That probe empties the
  // file, which is harmless because the skip ends the test.
  if (!outcome) {
    if (QFile(Path("ro.txt")).open(QIODevice::WriteOnly))
      GTEST_SKIP() << "running with rights to write any file";
    outcome = attempt();
  }
  EXPECT_EQ(*outcome, "Cannot create file " + Path("ro.txt").toStdString());
  EXPECT_EQ(ReadAll(Path("ro.txt")), "keep");
  // Hidden files are listed as well, so a temporary file with a leading dot would be noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ro.txt"});
}

// A full device (here the file size limit, which fails writes alike) and a
// name too long: the message, the old file kept, nothing beside it.
TEST_F(FileSaveTest, FullDeviceAndLongNameKeepTheOldFile) {
  SaveFileAtomically(Path("report.txt"), "old report");
  {
    // The file can be created, but 65536 bytes do not fit under 4096, so the failure comes from
    // writing and carries a different message.
    telso::testing::FileSizeLimit limit(4096);
    try {
      SaveFileAtomically(Path("report.txt"), std::string(64 * 1024, 'r'));
      ADD_FAILURE() << "no error";
    } catch (const ExportError& error) {
      EXPECT_EQ(std::string(error.what()), "Stream write error");
    }
  }
  // Common Linux file systems allow 255 bytes in a name, so 256 is one too many.
  const QString tooLong = Path(QString(256, QLatin1Char('n')));
  try {
    SaveFileAtomically(tooLong, "x");
    ADD_FAILURE() << "no error";
  } catch (const ExportError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create file " + tooLong.toStdString());
  }
  // With 250 characters only 5 are spare: a temporary name made by adding more than that to the
  // target's would fail here.
  SaveFileAtomically(Path(QString(250, QLatin1Char('n'))), "a long name that fits");
  EXPECT_EQ(ReadAll(Path("report.txt")), "old report");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QString(250, QLatin1Char('n')), "report.txt"}));
}

using test_support::ScriptedDialogs;

TEST_F(FileSaveTest, SaveAnalysisProposesASafeNameAndSavesUnderTheChosenOne) {
  ScriptedDialogs dialogs;
  FileDialogState saveDialog{"old title", "", "", kSaveDialogFilter};
  const QString programDir = dir.path() + "/";
  QDir(dir.path()).mkdir("Results");

  // The first dialog is cancelled; the second returns a name without an extension.
  dialogs.answers = {std::nullopt, Path("Results/chosen")};
  EXPECT_FALSE(SaveAnalysis(nullptr, dialogs, saveDialog, programDir, "../x", [] { return "r"; }));
  EXPECT_EQ(saveDialog.title, kAnalysisDialogTitle);
  // In "../x" the dots and the slash give one underscore each, hence "__x" before the fixed
  // ending.
  const QString proposed = programDir + "Results" + QDir::separator() + "__x OC.txt";
  EXPECT_EQ(saveDialog.fileName, proposed);  // kept after a cancel
  EXPECT_EQ(QDir(dir.path() + "/Results").entryList(QDir::Files), QStringList{});

  EXPECT_TRUE(SaveAnalysis(nullptr, dialogs, saveDialog, programDir, "../x", [] { return "r\r\n"; }));
  EXPECT_EQ(dialogs.shown.back().fileName, proposed);
  EXPECT_EQ(dialogs.shown.back().filter, kSaveDialogFilter);
  EXPECT_EQ(ReadAll(Path("Results/chosen")), "r\r\n");  // no extension added
}

}  // namespace
}  // namespace telso::exporting
