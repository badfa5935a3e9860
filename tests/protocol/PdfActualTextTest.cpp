// Marking lines with their actual text: nothing drawn changes, the file
// stays whole, and a document it does not recognise is left as it is.
#include "PdfTools.h"

#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "qt/export/PdfActualText.h"
#include "qt/export/ProtocolPage.h"

#include <QBuffer>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace telso::testing {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of its statement, so the bytes are on disk before the
// path is returned. The process id keeps test programs running side by side apart; within one
// process a repeated name overwrites the earlier file. The caller removes the file.
fs::path Saved(const QByteArray& bytes, const std::string& name) {
  const fs::path file =
      fs::temp_directory_path() / ("telso-marks-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
  return file;
}

// The fourth sample, parsed and written with a decimal comma.
exporting::ProtocolContent Protocol() {
  const auto samples = analysis::MakeSampleResultFiles("qjvxkzmwp");
  return exporting::ProtocolOfRecord(analysis::AnalyseRecord(samples[3].plain, ','), ',',
                                     QStringLiteral("record.cry"));
}

// The same document as ProtocolPdf paints, without the marks.
QByteArray UnmarkedPdf(const exporting::ProtocolContent& protocol) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  // 720 dots per inch make one PDF point (1/72 inch) ten device units.
  writer.setResolution(720);
  // The page layout has to be set before painting starts, since the first page takes its size and
  // margins from it.
  exporting::SetProtocolPageLayout(writer);
  exporting::PaintProtocolDocument(writer, {&protocol, 1}, "failed");
  return bytes;
}

// Every cross-reference entry points at its object, startxref at the table.
bool CrossReferenceIsExact(const QByteArray& pdf) {
  const qsizetype start = pdf.lastIndexOf("startxref");
  // Skips the nine letters of the keyword and takes the first line after it. Text that is no
  // number gives 0, where a PDF has its header and not a table, so the next check fails.
  const qsizetype xref = pdf.mid(start + 9).trimmed().split('\n').value(0).toLongLong();
  if (!pdf.mid(xref).startsWith("xref\n0 ")) return false;
  const QByteArrayList lines = pdf.mid(xref).split('\n');
  // The table's second line reads "0 N", with N counting entry 0, the head of the free list. That
  // entry has no object, so the loop starts at 1.
  const int count = lines.value(1).split(' ').value(1).toInt();
  for (int i = 1; i < count; ++i) {
    const qsizetype offset = lines.value(2 + i).left(10).toLongLong();
    if (!pdf.mid(offset).startsWith(QByteArray::number(i) + " 0 obj")) return false;
  }
  // A table with no entry beyond 0 would pass the loop without one check.
  return count > 1;
}

TEST(PdfActualTextTest, MarksChangeNoPixelAndKeepTheFileWhole) {
  const exporting::ProtocolContent protocol = Protocol();
  const QByteArray unmarked = UnmarkedPdf(protocol);
  const QByteArray marked = exporting::ProtocolPdf({&protocol, 1});
  ASSERT_NE(marked, unmarked);
  EXPECT_TRUE(CrossReferenceIsExact(marked));
  const fs::path before = Saved(unmarked, "before.pdf");
  const fs::path after = Saved(marked, "after.pdf");
  // The report's column heads, three spaces apart, read as they stand.
  const auto has = [](const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has(PdfReadingOrderLines(after), "Ответ   Задача"));
  // The unmarked file must fail the same search, or the line above would prove nothing about the
  // marks.
  EXPECT_FALSE(has(PdfReadingOrderLines(before), "Ответ   Задача"));
  EXPECT_EQ(RenderPdfPage(after, 100), RenderPdfPage(before, 100));
  const ProgramRun read = RunProgram({"pdftotext", after.string(), "-"});
  EXPECT_EQ(read.exitCode, 0);
  EXPECT_EQ(read.err, "");  // poppler reports syntax errors and repairs on standard error
  fs::remove(before);
  fs::remove(after);
}

TEST(PdfActualTextTest, LeavesWhatItDoesNotRecogniseAsItIs) {
  const QByteArray pdf = UnmarkedPdf(Protocol());
  const std::vector<std::vector<exporting::PdfTextLine>> onePage = {{{100, 100, "x"}}};
  QByteArray damaged = pdf;
  // Both texts have the same length, so every offset stays right and just the table's opening
  // differs.
  damaged.replace("xref\n0 ", "xref\n1 ");
  const struct {
    const char* name;
    QByteArray document;
    std::vector<std::vector<exporting::PdfTextLine>> pages;
  } cases[] = {
      {"not a document", "%PDF-1.4\nnothing here\n", onePage},
      {"more pages marked than the document has", pdf, {{}, {}}},
      {"a cross-reference table of another form", damaged, onePage},
      {"no line where the mark says", pdf, onePage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray result = exporting::WithActualText(c.document, c.pages);
    // Here the document itself is recognised, so its bytes may change; a correct table and the
    // same pixels are required instead. The string_view makes this a comparison of text, not of
    // pointers.
    if (std::string_view(c.name) == "no line where the mark says") {
      EXPECT_TRUE(CrossReferenceIsExact(result));
      const fs::path file = Saved(result, "nomark.pdf");
      const fs::path plain = Saved(pdf, "plain.pdf");
      EXPECT_EQ(RenderPdfPage(file, 50), RenderPdfPage(plain, 50));
      fs::remove(file);
      fs::remove(plain);
    } else {
      EXPECT_EQ(result, c.document);
    }
  }
}

// The creation time in a document, which differs between two documents
// written at different seconds, blanked.
QByteArray WithoutCreationTime(QByteArray pdf) {
  const qsizetype at = pdf.indexOf("/CreationDate (D:");
  if (at >= 0) {
    // The searched text is 17 characters long, so this starts at the first digit. Overwriting up
    // to the bracket keeps the length, and with it the offsets in the table.
    for (qsizetype i = at + 17; i < pdf.size() && pdf.at(i) != ')'; ++i) pdf[i] = '0';
  }
  return pdf;
}

// A book written while its protocols come is the document ProtocolPdf
// makes of them all: one protocol (with its title), several, one that
// takes two pages; it appears only when committed.
TEST(PdfActualTextTest, ABookWrittenAsItGoesIsTheWholeDocument) {
  const auto samples = analysis::MakeSampleResultFiles("qjvxkzmwp");
  std::vector<exporting::ProtocolContent> protocols;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    protocols.push_back(exporting::ProtocolOfRecord(analysis::AnalyseRecord(samples[i].plain, ','), ',',
                                                    QStringLiteral("record %1.txt").arg(i)));
  }
  exporting::ProtocolContent overflowing = protocols[1];
  for (int i = 0; i < 80; ++i) overflowing.reportLines.append(QStringLiteral("  строка %1   x").arg(i));
  // The copy with 80 more lines becomes the third protocol, so others follow the one that runs
  // over its page.
  protocols.insert(protocols.begin() + 2, overflowing);
  const fs::path file = fs::temp_directory_path() / ("telso-book-" + std::to_string(::getpid()) + ".pdf");
  for (const std::size_t count : {std::size_t{1}, protocols.size()}) {
    SCOPED_TRACE(count);
    const std::span<const exporting::ProtocolContent> some(protocols.data(), count);
    {
      exporting::ProtocolBook book(file);
      for (const auto& protocol : some) book.Add(protocol);
      // Adding protocols must not create the file under its final name.
      EXPECT_FALSE(fs::exists(file));
      book.Commit();
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const QByteArray written = QByteArray::fromStdString(bytes);
    EXPECT_TRUE(CrossReferenceIsExact(written));
    EXPECT_EQ(WithoutCreationTime(written), WithoutCreationTime(exporting::ProtocolPdf(some)));
    // The next round expects no file before its commit, so this one has to go.
    fs::remove(file);
  }
  {
    // Destroyed without a commit, the book must leave no file behind.
    exporting::ProtocolBook dropped(file);
    dropped.Add(protocols[0]);
    dropped.Add(protocols[1]);
  }
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace telso::testing
