// The protocol page as the protocol and batch commands write it, and the
// page painting itself: read back with poppler's tools.
#include "PdfTools.h"
#include "ProtocolTestSupport.h"

#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "core/text/Cp1251.h"
#include "qt/chart/LineChart.h"
#include "qt/export/ChartFill.h"
#include "qt/export/ExportError.h"
#include "qt/export/ProtocolExport.h"
#include "qt/export/ProtocolPage.h"
#include "tests/support/TempDir.h"

#include <QLocale>
#include <QPrinter>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace telso::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kKey = "qjvxkzmwp";
// The report font's character pitch in points (10 point Liberation Mono):
// with it pdftotext puts every character of a page without marked lines in
// its own column, so runs of spaces come back as they were.
constexpr double kReportPitch = 1229.0 / 2048 * 10;  // the advance is 1229 of 2048 units

std::string Utf8(const std::string& cp1251) { return text::Cp1251ToUtf8(cp1251); }

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The lines without the last non-empty one (a footer holding the day).
std::vector<std::string> WithoutLast(std::vector<std::string> lines) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (!lines.empty()) lines.pop_back();
  return lines;
}

class ProtocolCliTest : public ::testing::Test {
 protected:
  void SetUp() override { samples_ = analysis::MakeSampleResultFiles(kKey); }

  fs::path Write(const fs::path& relative, const std::string& bytes) {
    const fs::path file = dir_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  analysis::AnalysisResult Analysed(std::size_t sample) const {
    return analysis::AnalyseRecord(samples_.at(sample).plain, ',');
  }
  ProgramRun Protocol(const fs::path& record, const fs::path& pdf) {
    return RunCli({"protocol", "--key", std::string(kKey), "--decimal-separator", ",", record.string(), "-o",
                   pdf.string()});
  }

  test_support::TempDir temp_;
  fs::path dir_ = temp_.path();
  std::vector<analysis::SampleFile> samples_;
};

// Every sample: the report lines exactly (Cyrillic, runs of spaces), the
// chart's titles, foot, axis titles and labels as text, fonts embedded.
TEST_F(ProtocolCliTest, PageHoldsTheReportAndTheChartsTextsInEmbeddedFonts) {
  for (std::size_t sample = 0; sample < samples_.size(); ++sample) {
    SCOPED_TRACE(samples_[sample].name);
    const fs::path record = Write("in/" + samples_[sample].name, samples_[sample].bytes);
    const fs::path pdf = dir_ / "protocol.pdf";
    const ProgramRun run = Protocol(record, pdf);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const ProgramRun info = RunProgram({"pdfinfo", pdf.string()});
    EXPECT_NE(info.out.find(" pts (A4)"), std::string::npos) << info.out;

    const analysis::AnalysisResult result = Analysed(sample);
    const std::vector<std::string> report = ReportLinesOf(result);
    // In layout mode and in reading order alike.
    const std::vector<std::string> page = PdfTextLines(pdf);
    EXPECT_TRUE(HoldsLinesExactly(page, report)) << Joined(page);
    std::vector<std::string> nonEmpty;
    for (const auto& line : report) {
      if (!line.empty()) nonEmpty.push_back(line);
    }
    const std::vector<std::string> reading = PdfReadingOrderLines(pdf);
    EXPECT_TRUE(HoldsLinesExactly(reading, nonEmpty)) << Joined(reading);

    // Every text of the chart, word by word (layout mode places the chart's
    // words in columns of its own guessing).
    std::vector<std::string> squashed;
    for (const auto& line : page) squashed.push_back(SquashSpaces(line));
    chart::LineChart chart;
    exporting::SetUpChart5sec(chart);
    exporting::FillChart5sec(chart, result, ',');
    chart.resize(exporting::kChart5secWidth, exporting::kChart5secHeight);
    std::vector<std::string> chartTexts = {Utf8(result.title[0]),
                                           Utf8(result.title[1]),
                                           Utf8(result.foot),
                                           "Номер задачи",
                                           "Время решения задач, сек [Mean+/-2SD]",
                                           "1 2 3 4 5"};
    for (const QString& label : chart.LeftAxisLabels()) chartTexts.push_back(label.toStdString());
    ASSERT_GE(chartTexts.size(), 9u);
    const std::string all = Joined(squashed);
    for (const auto& text : chartTexts) {
      EXPECT_NE(all.find(SquashSpaces(text)), std::string::npos) << text << " in\n" << all;
    }
    // The heading is the report's first line; the footer names the file.
    EXPECT_NE(std::find(squashed.begin(), squashed.end(), SquashSpaces(report[0])), squashed.end());
    const std::string footer =
        *std::find_if(squashed.rbegin(), squashed.rend(), [](const std::string& l) { return !l.empty(); });
    EXPECT_EQ(footer.rfind(samples_[sample].name + " ", 0), 0u) << footer;

    // The chart is drawn, not pasted in: the page holds no picture.
    const ProgramRun images = RunProgram({"pdfimages", "-list", pdf.string()});
    EXPECT_EQ(std::count(images.out.begin(), images.out.end(), '\n'), 2) << images.out;

    const auto fonts = PdfFonts(pdf);
    EXPECT_GE(fonts.size(), 2u);
    for (const auto& font : fonts) EXPECT_EQ(font.at(3), "yes") << font.at(0) << " not embedded";
    EXPECT_TRUE(std::any_of(fonts.begin(), fonts.end(),
                            [](const auto& font) { return font.at(0).find("Mono") != std::string::npos; }));
  }
}

// Samples 2 and 4 have one and two wrong answers. At 100 dpi each task's
// marker shows its colour where the chart puts the point.
TEST_F(ProtocolCliTest, RenderedPageHoldsTheMarkerColoursAtThePoints) {
  for (const std::size_t sample : {1u, 3u}) {
    SCOPED_TRACE(samples_[sample].name);
    const fs::path pdf = dir_ / "protocol.pdf";
    const ProgramRun run = Protocol(Write(samples_[sample].name, samples_[sample].bytes), pdf);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    constexpr int kDpi = 100;
    const QImage page = RenderPdfPage(pdf, kDpi);
    ASSERT_EQ(page.width(), 827);  // A4 at 100 dpi

    const analysis::AnalysisResult result = Analysed(sample);
    chart::LineChart chart;
    exporting::SetUpChart5sec(chart);
    exporting::FillChart5sec(chart, result, ',');
    chart.resize(exporting::kChart5secWidth, exporting::kChart5secHeight);
    const QRectF area = exporting::ProtocolChartRect();
    const double scale = area.width() / exporting::kChart5secWidth;
    const QRgb green = qRgb(0, 128, 0);
    const QRgb red = qRgb(255, 0, 0);
    int reds = 0;
    for (int k = 0; k < analysis::kTaskCount; ++k) {
      // The marker's centre: the point's pixel rounded, plus half a pixel.
      const QPointF pixel = chart.PointPixel(exporting::kSeries5sec, k).toPoint() + QPointF(0.5, 0.5);
      const QPoint at(qRound((area.left() + pixel.x() * scale) * kDpi / 72),
                      qRound((area.top() + pixel.y() * scale) * kDpi / 72));
      const bool correct = result.points[k].colour == analysis::clGreen;
      reds += correct ? 0 : 1;
      int own = 0, other = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const QRgb colour = page.pixel(at + QPoint(dx, dy));
          own += colour == (correct ? green : red);
          other += colour == (correct ? red : green);
        }
      }
      EXPECT_GE(own, 4) << "task " << k + 1 << " at " << at.x() << "," << at.y();
      EXPECT_EQ(other, 0) << "task " << k + 1;
    }
    EXPECT_EQ(reds, sample == 1 ? 1 : 2) << "fixture";
  }
}

// Three good records and a broken one between them: the book has the three
// protocols in file order, the broken record is reported and the run fails.
TEST_F(ProtocolCliTest, BookHasOnePagePerRecordInFileOrderAndReportsAFailingRecord) {
  Write("group/a.txt", samples_[1].bytes);
  Write("group/b.txt", analysis::ScrambleText("broken\r\n", kKey));
  Write("group/c.txt", samples_[0].bytes);
  Write("group/d.cry", samples_[3].bytes);
  const fs::path book = dir_ / "book.pdf";
  const ProgramRun run =
      RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--pdf-book", book.string(),
              "-o", (dir_ / "out").string(), (dir_ / "group").string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("b.txt: '' is not a valid floating point value."), std::string::npos) << run.err;
  ASSERT_EQ(PdfPageCount(book), 3);
  const std::size_t order[] = {1, 0, 3};
  const char* names[] = {"a.txt", "c.txt", "d.cry"};
  for (int page = 1; page <= 3; ++page) {
    const auto report = ReportLinesOf(Analysed(order[page - 1]));
    const auto text = PdfTextLines(book, 0, page);
    EXPECT_TRUE(HoldsLinesExactly(text, report)) << "page " << page << "\n" << Joined(text);
    EXPECT_NE(Joined(text).find(names[page - 1]), std::string::npos) << "page " << page;
  }
  // Without --pdf no page of its own is written.
  EXPECT_FALSE(fs::exists(dir_ / "out" / "OC-2026-0001 OC.pdf"));

  // A book with no record that could be read is not written, and said so.
  const ProgramRun none =
      RunCli({"batch", "--key", std::string(kKey), "--pdf-book", (dir_ / "none.pdf").string(), "-o",
              (dir_ / "out2").string(), (dir_ / "group" / "b.txt").string()});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("No record for the protocol book"), std::string::npos) << none.err;
  EXPECT_FALSE(fs::exists(dir_ / "none.pdf"));
}

// --pdf writes each protocol beside its text and chart under the same name;
// a repeated tag and a PDF already in the folder move all three to the next
// number.
TEST_F(ProtocolCliTest, BatchPdfStandsBesideTextAndChartUnderTheSameNumber) {
  Write("in/1.txt", samples_[0].bytes);
  Write("in/2.txt", samples_[0].bytes);
  const std::string tag = Utf8(Analysed(0).recordTag);
  Write("out/" + tag + " OC (2).pdf", "kept");
  const ProgramRun run = RunCli({"batch", "--key", std::string(kKey), "--decimal-separator", ",", "--pdf",
                                 "-o", (dir_ / "out").string(), (dir_ / "in").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const std::string& stem : {tag + " OC", tag + " OC (3)"}) {
    for (const char* extension : {".txt", ".gif", ".pdf"}) {
      EXPECT_TRUE(fs::exists(dir_ / "out" / (stem + extension))) << stem << extension;
    }
    EXPECT_TRUE(HoldsLinesExactly(PdfTextLines(dir_ / "out" / (stem + ".pdf")), ReportLinesOf(Analysed(0))));
  }
  std::ifstream kept(dir_ / "out" / (tag + " OC (2).pdf"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_FALSE(fs::exists(dir_ / "out" / (tag + " OC (2).txt")));
}

TEST_F(ProtocolCliTest, ProtocolReportsFailuresAsTheWindowDoes) {
  const fs::path broken = Write("broken.txt", analysis::ScrambleText("broken\r\n", kKey));
  ProgramRun run = Protocol(broken, dir_ / "p.pdf");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("'' is not a valid floating point value.\nЗапись обрывается на строке 1.\nФайл: " +
                         broken.string() + "\n"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "p.pdf"));

  const fs::path good = Write("good.txt", samples_[0].bytes);
  run = Protocol(good, dir_ / "missing" / "p.pdf");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.ends_with("Cannot create file " + (dir_ / "missing" / "p.pdf").string() + ".\n"))
      << run.err;

  run = RunCli({"protocol", good.string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("-o OUT.pdf is missing"), std::string::npos) << run.err;
}

// A name that would reorder the footer (a right-to-left override) or break
// it (a line break) is written with the error report's escapes.
TEST_F(ProtocolCliTest, TheFooterShowsTheNameAsItIs) {
  const fs::path record = Write("a\xE2\x80\xAEtxt.exe\n.txt", samples_[0].bytes);
  const ProgramRun run = RunCli({"protocol", "--key", std::string(kKey), "--decimal-separator", ",",
                                 record.string(), "-o", (dir_ / "p.pdf").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto lines = PdfTextLines(dir_ / "p.pdf");
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(SquashSpaces(lines.back()).rfind("a\\u202Etxt.exe\\x0A.txt ", 0), 0u) << lines.back();
}

// The footer's date is in the user's regional format.
TEST_F(ProtocolCliTest, FooterDateFollowsTheUsersLocale) {
  const fs::path record = Write("record.txt", samples_[0].bytes);
  const struct {
    const char* locale;
    QLocale expected;
  } cases[] = {{"ru_RU.UTF-8", QLocale(QLocale::Russian, QLocale::Russia)},
               {"en_US.UTF-8", QLocale(QLocale::English, QLocale::UnitedStates)},
               {"de_DE.UTF-8", QLocale(QLocale::German, QLocale::Germany)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const QDate before = QDate::currentDate();
    const ProgramRun run = RunCli({"protocol", "--key", std::string(kKey), "--decimal-separator", ",",
                                   record.string(), "-o", (dir_ / "p.pdf").string()},
                                  {"-u", "LANGUAGE", "LC_ALL=" + std::string(c.locale)});
    const QDate after = QDate::currentDate();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto lines = PdfTextLines(dir_ / "p.pdf");
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_FALSE(lines.empty());
    const std::string footer = SquashSpaces(lines.back());
    std::vector<std::string> accepted;
    for (const QDate& day : {before, after}) {
      accepted.push_back("record.txt " + c.expected.toString(day, QLocale::ShortFormat).toStdString());
    }
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), footer), accepted.end()) << footer;
  }
}

// Pages painted directly: the report as given (an edited one too, here
// with Latin and Cyrillic words and runs of spaces), more pages only when
// it overflows, a line too wide for the page cut into lines that fit.
struct PageCase {
  const char* name;
  int lineCount;
  int lineLength;
  int pages;
  bool cut;  // lines wider than the page
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class ProtocolPagesTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(ProtocolPagesTest, ReportLinesAreAllOnThePagesInOrder) {
  const PageCase& c = GetParam();
  const auto samples = analysis::MakeSampleResultFiles(kKey);
  exporting::ProtocolContent content = exporting::ProtocolOfRecord(
      analysis::AnalyseRecord(samples[2].plain, ','), ',', QStringLiteral("/data/x/record.txt"));
  content.reportLines.clear();
  std::vector<std::string> expected;
  for (int i = 0; i < c.lineCount; ++i) {
    std::string line = "  Строка " + std::to_string(i + 1) + "  Mean   (SD)";
    for (int k = 0; static_cast<int>(QString::fromStdString(line).size()) < c.lineLength; ++k) {
      line += k % 7 == 0 ? ' ' : static_cast<char>('a' + k % 26);
    }
    content.reportLines.append(QString::fromStdString(line));
    expected.push_back(line);
  }
  const fs::path pdf = fs::temp_directory_path() / ("telso-pages-" + std::to_string(::getpid()) + ".pdf");
  {
    const QByteArray bytes = exporting::ProtocolPdf({&content, 1});
    std::ofstream(pdf, std::ios::binary).write(bytes.constData(), bytes.size());
  }
  ASSERT_EQ(PdfPageCount(pdf), c.pages);
  // The pages' lines one after another, without their footers.
  std::vector<std::string> text;
  for (int page = 1; page <= c.pages; ++page) {
    auto lines = PdfTextLines(pdf, 0, page);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(SquashSpaces(lines.back()).rfind("record.txt ", 0), 0u) << "footer on page " << page;
    lines.pop_back();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    text.insert(text.end(), lines.begin(), lines.end());
  }
  if (!c.cut) {
    for (auto& line : expected) line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_TRUE(HoldsLinesExactly(text, expected)) << Joined(text);
  } else {
    // The pieces of each line, read back one after another, are the line.
    std::string all, wanted;
    for (const auto& line : text) all += line;
    for (const auto& line : expected) wanted += line;
    std::erase(all, ' ');
    std::erase(wanted, ' ');
    EXPECT_NE(all.find(wanted), std::string::npos) << all;
  }
  fs::remove(pdf);
}

INSTANTIATE_TEST_SUITE_P(Reports, ProtocolPagesTest,
                         ::testing::Values(PageCase{"FifteenLines", 15, 40, 1, false},
                                           PageCase{"AHundredLines", 100, 30, 2, false},
                                           PageCase{"ALineWiderThanThePage", 3, 400, 1, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// Printing: a printer gets the page painted on it; a printer writing a PDF
// file on A4 gets the document Save > Protocol writes; on other paper the
// page is painted within the paper's margins.
TEST(ProtocolPrinterTest, PrinterGetsThePageAndAPdfPrinterTheProtocolDocument) {
  const auto samples = analysis::MakeSampleResultFiles(kKey);
  const exporting::ProtocolContent content = exporting::ProtocolOfRecord(
      analysis::AnalyseRecord(samples[1].plain, ','), ',', QStringLiteral("record.txt"));
  const auto report = ReportLinesOf(analysis::AnalyseRecord(samples[1].plain, ','));
  const fs::path base = fs::temp_directory_path() / ("telso-print-" + std::to_string(::getpid()));
  const fs::path written = base.string() + "-writer.pdf";
  {
    const QByteArray bytes = exporting::ProtocolPdf({&content, 1});
    std::ofstream(written, std::ios::binary).write(bytes.constData(), bytes.size());
  }
  const auto words = [](const std::vector<std::string>& lines) {
    std::vector<std::string> squashed;
    for (const auto& line : lines) squashed.push_back(SquashSpaces(line));
    return squashed;
  };
  for (const bool toFile : {false, true}) {
    for (const bool letter : {false, true}) {
      SCOPED_TRACE(std::string(toFile ? "PDF file" : "printer") + (letter ? ", Letter" : ", A4"));
      const fs::path printed = base.string() + "-printed.pdf";
      // A PDF writing printer stands in for a real one when no file is named.
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(printed.string()));
      exporting::SetProtocolPageLayout(printer);
      if (letter) printer.setPageSize(QPageSize(QPageSize::Letter));
      exporting::PrintProtocol(printer, toFile ? printer.outputFileName() : QString(), content,
                               "Cannot print");
      ASSERT_EQ(PdfPageCount(printed), 1);
      const auto text = PdfTextLines(printed);
      if (toFile && !letter) {
        EXPECT_TRUE(HoldsLinesExactly(text, report)) << Joined(text);
        EXPECT_EQ(WithoutLast(text), WithoutLast(PdfTextLines(written)));
      } else {
        // Painted: the same words; the characters where the page puts them.
        if (!letter) {
          EXPECT_EQ(words(text), words(PdfTextLines(written)));
        }
        EXPECT_TRUE(HoldsLinesExactly(PdfTextLines(printed, kReportPitch), report));
      }
      fs::remove(printed);
    }
  }
  fs::remove(written);
}

}  // namespace
}  // namespace telso::testing
