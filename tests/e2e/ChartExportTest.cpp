// Save > Chart on the offscreen platform, where the screen cannot be read
// and the chart renders itself: the ".gif" rule, the proposed name, the
// pixel conversions, the file layout, the failures of saving and the command
// with scripted dialogs.
#include "GifTestSupport.h"
#include "tests/support/ResultFiles.h"
#include "tests/support/ScriptedDialogs.h"

#include "core/analysis/ResultFile.h"
#include "qt/app/TForm1.h"

#include "core/gif/GifMessages.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Cp1251.h"
#include "qt/chart/LineChart.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/ChartExport.h"
#include "qt/export/ChartFill.h"
#include "qt/export/ExportError.h"
#include "qt/export/ScreenCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

// Small pictures and a hand-made analysis result are turned into bitmaps and GIF bytes, saved into
// a temporary folder, and read back for comparison with the source pixels. The fixtures build on
// each other: one offers file helpers, the next adds a shown window with a chart and scripted
// answers, and the last runs that through a table of cases. Folder listings are compared beside
// file contents, so that stray files are noticed. The final test draws one record both through the
// shared rendering and through the real form and expects the same pixels.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace telso::exporting {
namespace {

using telso::testing::DecodeGif;
using telso::testing::FirstDifference;
using telso::testing::HasSnapshotLayout;
using telso::testing::ReadBytes;
using telso::testing::ReducedSnapshot;

struct NameCase {
  const char* chosen;
  const char* saved;
};

// GoogleTest finds this by the namespace of its argument, so it must stand beside NameCase.
// Without it a failure would show the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.chosen << " -> " << c.saved; }

// A test name from a case's text: letters and digits kept, the rest "_",
// with the index for uniqueness.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info, const char* text) {
  // GoogleTest accepts only letters, digits and underscores in these names. The loop goes by
  // bytes, so a Cyrillic letter, two bytes in UTF-8, becomes two underscores; "/r/chart" at index
  // 0 gives "0__r_chart".
  std::string name = std::to_string(info.index) + "_";
  for (const char c : std::string(text)) {
    name += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_';
  }
  return name;
}

class GifNameRule : public ::testing::TestWithParam<NameCase> {};

TEST_P(GifNameRule, AppendsGifUnlessTheNameEndsInExactlyGif) {
  EXPECT_EQ(WithGifExtension(QString::fromUtf8(GetParam().chosen)), QString::fromUtf8(GetParam().saved));
}

// The comparison is case-sensitive and includes the dot: "chart.GIF" and "gif" get the ending,
// while a name that is nothing but ".gif" is kept.
INSTANTIATE_TEST_SUITE_P(Names, GifNameRule,
                         ::testing::Values(NameCase{"/r/chart", "/r/chart.gif"},
                                           NameCase{"/r/chart.gif", "/r/chart.gif"},
                                           NameCase{"/r/chart.GIF", "/r/chart.GIF.gif"},
                                           NameCase{"/r/chart.Gif", "/r/chart.Gif.gif"},
                                           NameCase{"/r/chart.txt", "/r/chart.txt.gif"},
                                           NameCase{"/r/chart.gif.bak", "/r/chart.gif.bak.gif"},
                                           NameCase{"/r/chart.gi", "/r/chart.gi.gif"},
                                           NameCase{"/r/gif", "/r/gif.gif"}, NameCase{"/r/.gif", "/r/.gif"},
                                           NameCase{"/r/график", "/r/график.gif"},
                                           NameCase{"/r/график.gif", "/r/график.gif"}),
                         [](const auto& p) { return CaseName(p, p.param.chosen); });

TEST(ChartExport, ProposesTheSafeTagInTheResultsFolder) {
  EXPECT_EQ(ChartDialogFolder("/opt/oc/"), "/opt/oc/Results");
  EXPECT_EQ(ProposedChartPath("/opt/oc/", "OC-7"), "/opt/oc/Results/OC-7 OC.gif");
  // The tag comes from a record and may hold path parts. "../x/y" becomes "__x_y", so the proposed
  // file stays in Results.
  EXPECT_EQ(ProposedChartPath("/opt/oc/", "../x/y"), "/opt/oc/Results/__x_y OC.gif");
}

// A 6 x 5 picture in which every pixel has its own colour, so that a
// transposed, mirrored or channel-swapped copy cannot pass.
QImage Asymmetric6x5() {
  QImage image(6, 5, QImage::Format_RGB32);
  for (int y = 0; y < 5; ++y) {
    // Red depends on x alone and green on y alone, which makes each pixel unique. The largest
    // values are 201, 202 and 158, so no channel exceeds 255.
    for (int x = 0; x < 6; ++x) image.setPixel(x, y, qRgb(40 * x + 1, 50 * y + 2, 7 * x + 30 * y + 3));
  }
  return image;
}

TEST(ChartExport, ConvertsPicturesToDeviceBitmapsPixelForPixel) {
  const QImage picture = Asymmetric6x5();
  const auto bitmap = BitmapFromImage(picture);
  ASSERT_EQ(bitmap->PixelFormat(), graphics::pfDevice);
  ASSERT_EQ(bitmap->Width(), 6);
  ASSERT_EQ(bitmap->Height(), 5);
  // Pixel (4, 3): blue, green, red, 0.
  const std::uint8_t* pixel = bitmap->ScanLine(3) + 4 * 4;
  EXPECT_EQ(pixel[0], 7 * 4 + 30 * 3 + 3);
  EXPECT_EQ(pixel[1], 50 * 3 + 2);
  EXPECT_EQ(pixel[2], 40 * 4 + 1);
  EXPECT_EQ(pixel[3], 0);
  EXPECT_EQ(FirstDifference(ImageFromBitmap(*bitmap), picture), "");

  // Alpha is dropped, not kept in the unused byte.
  QImage translucent(2, 1, QImage::Format_ARGB32);
  translucent.fill(qRgba(10, 20, 30, 255));
  // One pixel is opaque and one fully transparent. A plain copy of the first would leave 255 in
  // its fourth byte, which is why both fourth bytes, 3 and 7, are checked.
  translucent.setPixel(1, 0, qRgba(0, 0, 0, 0));
  const auto opaque = BitmapFromImage(translucent);
  EXPECT_EQ(opaque->ScanLine(0)[3], 0);
  EXPECT_EQ(opaque->ScanLine(0)[4 + 3], 0);
  EXPECT_EQ(opaque->GetPixel(0, 0), graphics::RGB(10, 20, 30));
}

TEST(ChartExport, WritesOneFrameGif87aThatDecodesToTheSnapshot) {
  const QImage picture = Asymmetric6x5();
  const auto snapshot = BitmapFromImage(picture);
  const std::vector<std::uint8_t> bytes = SnapshotGifBytes(*snapshot);
  EXPECT_TRUE(HasSnapshotLayout(bytes, 6, 5));
  const auto decoded = DecodeGif(bytes);
  ASSERT_EQ(decoded.error, "");
  // The picture has 30 colours, well within the 256 that a GIF colour table can hold, so the
  // decoded frame can be compared with the source itself.
  EXPECT_EQ(decoded.imageCount, 1);
  // Thirty colours survive the reduction unchanged.
  EXPECT_EQ(FirstDifference(decoded.image, picture), "");
  EXPECT_EQ(FirstDifference(decoded.image, ReducedSnapshot(*snapshot)), "");
  // The snapshot itself is left as it was.
  EXPECT_EQ(snapshot->PixelFormat(), graphics::pfDevice);
  EXPECT_EQ(FirstDifference(ImageFromBitmap(*snapshot), picture), "");
}

class SavingTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }
  // Hidden files are listed too, so a leftover temporary file with a leading dot would be seen.
  // Subfolders are left out.
  QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
  void Write(const QString& name, const QByteArray& bytes) {
    QFile file(Path(name));
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray Read(const QString& name) {
    QFile file(Path(name));
    // The marker tells a file that cannot be opened from an empty one, so a lost file does not
    // pass for one with no content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QTemporaryDir dir;
};

TEST_F(SavingTest, ReplacesAFileOnlyWithACompleteStream) {
  const auto snapshot = BitmapFromImage(Asymmetric6x5());
  Write("old.gif", "old bytes");
  SaveSnapshotGif(Path("old.gif"), *snapshot);
  const std::vector<std::uint8_t> expected = SnapshotGifBytes(*snapshot);
  // The file must hold exactly the bytes that the encoder gives in memory, with nothing left of
  // the old content.
  EXPECT_EQ(Read("old.gif"), QByteArray(reinterpret_cast<const char*>(expected.data()),
                                        static_cast<qsizetype>(expected.size())));
  EXPECT_EQ(Entries(), QStringList{"old.gif"});
}

TEST_F(SavingTest, AFailedEncodingLeavesTheOldFileAndNoOtherFile) {
  Write("old.gif", "old bytes");
  // A bitmap without a picture makes the encoding fail, which is a simple way to break off a save
  // after the target has been named.
  const graphics::TBitmap empty;
  try {
    SaveSnapshotGif(Path("old.gif"), empty);
    FAIL() << "an empty snapshot was saved";
  } catch (const graphics::EInvalidGraphicOperation& e) {
    EXPECT_STREQ(e.what(), gif::kNoDataMessage);
  }
  EXPECT_EQ(Read("old.gif"), "old bytes");
  EXPECT_EQ(Entries(), QStringList{"old.gif"});

  // The same failure without an old file: the target must not appear, not even empty.
  try {
    SaveSnapshotGif(Path("new.gif"), empty);
    FAIL() << "an empty snapshot was saved";
  } catch (const graphics::EInvalidGraphicOperation&) {
  }
  EXPECT_EQ(Entries(), QStringList{"old.gif"});
}

TEST_F(SavingTest, AMissingFolderIsCannotCreateFileWithTheFullPath) {
  const auto snapshot = BitmapFromImage(Asymmetric6x5());
  const QString path = Path("Results/chart.gif");
  try {
    SaveSnapshotGif(path, *snapshot);
    FAIL() << "saved into a missing folder";
  } catch (const ExportError& e) {
    // The message gives the full path, and the checks after it make sure that saving did not
    // create the folder.
    EXPECT_EQ(QString::fromUtf8(e.what()), "Cannot create file " + path);
  }
  EXPECT_TRUE(Entries().isEmpty());
  EXPECT_FALSE(QDir(Path("Results")).exists());
}

using test_support::ScriptedDialogs;

analysis::AnalysisResult ChartRecord() {
  analysis::AnalysisResult result;
  result.recordTag = "OC-5";
  result.mean = 30;
  result.sd = 5;
  // The reference values fit the mean of 30 and the SD of 5: 30, 30 + 2 * 5 = 40 and 30 - 2 * 5 =
  // 20. One time, 41, lies above them.
  result.reference = {30, 40, 20};
  const double times[] = {22, 41, 30, 27.5, 35};
  // The second point alone is red. The texts are converted because the analysis result carries
  // CP1251, as a decoded record does.
  for (int i = 0; i < analysis::kTaskCount; ++i) {
    result.points[i] = {i + 1.0, times[i], text::Utf8ToCp1251("Ответ: 1, Ключи: 1"),
                        i == 1 ? analysis::clRed : analysis::clGreen};
  }
  result.title = {text::Utf8ToCp1251("График"), "OC"};
  result.foot = text::Utf8ToCp1251("1. Испытуемый");
  return result;
}

class SaveChartCommand : public SavingTest {
 protected:
  SaveChartCommand() {
    // The folder must exist beforehand, since saving does not create it.
    QDir(dir.path()).mkdir("Results");
    // The window is the chart's parent and deletes it, so the plain pointer must not be deleted
    // here.
    chart = new chart::LineChart(&window);
    chart->setGeometry(1, 1, 300, 160);
    SetUpChart5sec(*chart);
    FillChart5sec(*chart, ChartRecord(), ',');
    window.resize(320, 180);
    window.show();
  }

  // An empty answer stands for Cancel. The tag holds a slash on purpose, so the proposed name must
  // be made safe, and the callback notes each path it is asked about before giving the prepared
  // reply.
  bool Run(std::optional<QString> answer) {
    dialogs.answers.push_back(std::move(answer));
    return SaveChartSnapshot(*chart, dialogs, state, dir.path() + "/", "OC/5", [this](const QString& path) {
      asked.append(path);
      return replace;
    });
  }

  QWidget window;
  chart::LineChart* chart = nullptr;
  ScriptedDialogs dialogs;
  // The first three fields start empty, so a title, folder or name seen in the dialog was set by
  // the command. The filter is preset and must come through unchanged.
  FileDialogState state{QString(), QString(), QString(),
                        QStringLiteral("Reults files (*.txt;*gif)|*.TXT;*GIF")};
  QStringList asked;
  bool replace = false;
};

TEST_F(SaveChartCommand, SetsUpTheSharedDialogAndWritesNothingOnCancel) {
  // A folder left over from another use of the shared state must be replaced by Results.
  state.initialFolder = "/elsewhere";
  EXPECT_FALSE(Run(std::nullopt));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  const FileDialogState& shown = dialogs.shown[0];
  EXPECT_EQ(shown.title, "Запись времени ответов в gif-файл");
  EXPECT_EQ(shown.initialFolder, dir.path() + "/Results");
  EXPECT_EQ(shown.fileName, dir.path() + "/Results/OC_5 OC.gif");
  EXPECT_EQ(shown.filter, "Reults files (*.txt;*gif)|*.TXT;*GIF");
  EXPECT_TRUE(QDir(Path("Results")).isEmpty());
}

TEST_F(SaveChartCommand, SavesWhatTheChartShowsWhereTheScreenCannotBeRead) {
  // If the platform could read the screen, the picture might be taken another way and the
  // comparison with the widget's own rendering below would not fit.
  ASSERT_FALSE(PlatformCanReadScreen());
  ASSERT_TRUE(Run(Path("Results/chart")));
  const auto bytes = ReadBytes(Path("Results/chart.gif").toStdString());
  EXPECT_TRUE(HasSnapshotLayout(bytes, 300, 160));
  const auto decoded = DecodeGif(bytes);
  ASSERT_EQ(decoded.error, "");
  // The expected picture goes through the same colour reduction as the saved one, because text
  // edges may have more colours than a GIF keeps.
  const auto expected = BitmapFromImage(chart->grab().toImage());
  EXPECT_EQ(FirstDifference(decoded.image, ReducedSnapshot(*expected)), "");
  EXPECT_TRUE(asked.isEmpty());
}

struct ReplaceCase {
  const char* chosen;    // in Results
  const char* existing;  // in Results, holding "old"
  bool answer;           // to the question, if asked
  bool expectAsked;
  bool expectWritten;
};

void PrintTo(const ReplaceCase& c, std::ostream* out) {
  *out << "chose " << c.chosen << " over " << c.existing << (c.answer ? ", answer Yes" : ", answer No");
}

// WithParamInterface adds the parameter to an existing fixture. TestWithParam would bring a second
// testing::Test base.
class SaveChartReplacing : public SaveChartCommand, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(SaveChartReplacing, AsksOnlyWhenTheAppendedNameExists) {
  const ReplaceCase& c = GetParam();
  const QString existing = QStringLiteral("Results/") + c.existing;
  Write(existing, "old");
  replace = c.answer;
  EXPECT_EQ(Run(Path(QStringLiteral("Results/") + c.chosen)), c.expectWritten);
  EXPECT_EQ(asked, c.expectAsked ? QStringList{Path(existing)} : QStringList{});
  const QByteArray now = Read(existing);
  // The old file changes only if it is the very file being written. For "chart.txt" over
  // "chart.txt" the chart goes to "chart.txt.gif", so the old bytes stay.
  if (QString::fromUtf8(c.existing) == WithGifExtension(QString::fromUtf8(c.chosen)) && c.expectWritten) {
    EXPECT_TRUE(now.startsWith("GIF87a"));
  } else {
    EXPECT_EQ(now, "old");
  }
  // Two files are expected only where the chart was written under another name than the existing
  // one; replacing it or answering No leaves one.
  EXPECT_EQ(QDir(Path("Results")).entryList(QDir::Files | QDir::Hidden).size(),
            c.expectWritten && QString::fromUtf8(c.existing) != WithGifExtension(QString::fromUtf8(c.chosen))
                ? 2
                : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveChartReplacing,
                         ::testing::Values(
                             // The dialog itself asked about "chart.gif": no second question.
                             ReplaceCase{"chart.gif", "chart.gif", false, false, true},
                             // ".gif" appended onto an existing file: asked, and No keeps it.
                             ReplaceCase{"chart", "chart.gif", false, true, false},
                             ReplaceCase{"chart", "chart.gif", true, true, true},
                             ReplaceCase{"chart.GIF", "chart.GIF.gif", false, true, false},
                             // The file the user chose is not the one written.
                             ReplaceCase{"chart.txt", "chart.txt", false, false, true}),
                         [](const auto& p) {
                           // The reply is part of the name, so the two cases for "chart" read as
                           // "1_chart_no" and "2_chart_yes".
                           return CaseName(
                               p, (std::string(p.param.chosen) + (p.param.answer ? "_yes" : "_no")).c_str());
                         });

// The tools draw the chart through the shared set-up and filling; the window
// must show the very same pixels for the same record.
TEST(ChartExport, TheToolsChartIsTheWindowsChart) {
  constexpr std::string_view kKey = "qjvxkzmwp";
  const std::string plain = telso::testing::RegionalRecord();
  QTemporaryDir dir;
  ASSERT_TRUE(telso::test_support::WriteResultFile(dir.filePath("record.txt"), plain, kKey));

  // The form asks its dialogs for a file to open; this override answers with the record's path, so
  // the normal open command runs without a user.
  struct OpenRecord : ScriptedDialogs {
    QString path;
    std::optional<QString> GetOpenFileName(QWidget*, FileDialogState&) override { return path; }
  };
  auto dialogs = std::make_shared<OpenRecord>();
  dialogs->path = dir.filePath("record.txt");
  app::TForm1 form({dir.path() + "/", std::string(kKey), dialogs});
  form.EnableData();
  form.mmOpenClick();
  auto* windowChart = form.findChild<chart::LineChart*>("Chart5sec");
  ASSERT_NE(windowChart, nullptr);
  // Two title lines show that the record was loaded before the pixels are compared.
  ASSERT_EQ(windowChart->TitleLines().size(), 2);

  // The separator is used twice, to read the numbers and to label the axis. It must be the one the
  // record was written with, or the reading would fail or the labels would differ from the
  // window's.
  const char separator = telso::testing::RegionalSeparator();
  const auto tool = RenderChart5sec(analysis::AnalyseRecord(plain, separator), separator);
  EXPECT_EQ(FirstDifference(ImageFromBitmap(*tool), windowChart->grab().toImage()), "");
}

}  // namespace
}  // namespace telso::exporting
