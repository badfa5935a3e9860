// The actual text of lines drawn into a PDF document, for readers that
// extract or copy its text.
//
// A PDF page holds glyphs at positions, not text: a reader rebuilds words
// and lines from the positions, and turns any gap between words into a
// single space (or its own guess of a column), so a fixed-pitch report line
// such as "    31  задача 1" comes back with its runs of spaces lost. Marked
// with its actual text (a /Span marked-content sequence with /ActualText
// around the line's text objects), the line is read back as it was drawn.
//
// Qt's PDF writer draws each text item as
//     q  ...state...  BT /Fn <size> Tf 1 0 0 -1 0 0 Tm <x> <-y> Td <glyph> Tj ... ET  Q
// in the page's device coordinates (y downwards, hence -y). A drawn line is
// found as the run of consecutive text items whose font size and first
// position's y are its own, and the run is wrapped in the span. Anything
// this does not recognise (another writer's layout, compressed object
// streams, a line split by other drawing) is left as it is: the document
// then reads as without the marks.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace telso::exporting {

struct PdfTextLine {
  double baseline = 0;  // y of the baseline in the page's device units
  int pixelSize = 0;    // the font's size in device units
  QString text;
};

// pages[k]: the lines drawn on the document's page k (in page order).
// Returns the document with the lines marked, or unchanged where they
// cannot be found.
QByteArray WithActualText(const QByteArray& pdf, const std::vector<std::vector<PdfTextLine>>& pages);

// The same while the document is being written, for documents of any
// number of pages: Qt's writer writes into this device, and the document
// goes on to the sink with each page's lines marked as soon as the writer
// has finished the page, so that nothing of a page is kept after it. The
// lines of a page are queued (Pages(), in page order) before the writer
// finishes the page (at its next newPage() or end()); Finish() comes after
// the writer has ended. The bytes equal those of WithActualText for the
// same document and lines.
//
// The sink must not throw (the device is written from inside Qt); it
// returns false when it fails, and the device then fails every write.
class PdfActualTextStream : public QIODevice {
 public:
  using Sink = std::function<bool(const char* data, std::size_t size)>;
  explicit PdfActualTextStream(Sink sink);
  ~PdfActualTextStream() override;

  std::deque<std::vector<PdfTextLine>>& Pages() { return pages_; }
  // False when the sink failed.
  bool Finish();

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  enum class State { kCopy, kFindContent, kContent, kTail };
  void Process();
  void Emit(const char* data, qsizetype size);
  void Drop(qsizetype size);
  void EndContent(qsizetype dataEnd);
  bool Flush();
  QByteArray Tail() const;

  Sink sink_;
  bool failed_ = false;
  State state_ = State::kCopy;
  QByteArray buffer_;        // received, not yet passed on
  qint64 consumed_ = 0;      // received bytes before buffer_
  QByteArray out_;           // passed on, not yet given to the sink
  QByteArray contentStart_;  // "\n<n> 0 obj\n<<\n/Length " of the page's content
  int contentNumber_ = 0;
  std::vector<PdfTextLine> marks_;                 // of the page whose content comes next
  std::vector<std::pair<qint64, qint64>> shifts_;  // (old end of a rewritten object, total growth up to it)
  std::deque<std::vector<PdfTextLine>> pages_;
};

}  // namespace telso::exporting
