#include "qt/export/PdfActualText.h"

#include <QByteArrayList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>

namespace telso::exporting {
namespace {

// A cross-reference entry: "oooooooooo ggggg n \n", 20 bytes.
constexpr int kXrefEntrySize = 20;
constexpr double kPositionTolerance = 0.5;  // device units

struct PdfObjects {
  QByteArray head;                   // everything before the first object
  std::map<int, QByteArray> bodies;  // "N 0 obj ... endobj\n" by number
  std::vector<int> order;            // object numbers in file order
  int size = 0;                      // the cross-reference table's entry count
  QByteArray trailer;                // "trailer ... " up to "startxref"
};

std::optional<PdfObjects> ReadObjects(const QByteArray& pdf) {
  const qsizetype start = pdf.lastIndexOf("startxref");
  if (start < 0) return std::nullopt;
  bool ok = false;
  const qsizetype xref = pdf.mid(start + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || xref <= 0 || xref >= start || !pdf.mid(xref).startsWith("xref\n0 ")) return std::nullopt;
  const qsizetype countAt = xref + 7;
  const qsizetype countEnd = pdf.indexOf('\n', countAt);
  if (countEnd < 0) return std::nullopt;
  PdfObjects objects;
  objects.size = pdf.mid(countAt, countEnd - countAt).trimmed().toInt(&ok);
  const qsizetype entries = countEnd + 1;
  const qsizetype trailer = pdf.indexOf("trailer", entries);
  if (!ok || objects.size < 1 || trailer != entries + qsizetype(objects.size) * kXrefEntrySize) {
    return std::nullopt;
  }
  std::map<qsizetype, int> byOffset;
  for (int i = 1; i < objects.size; ++i) {
    const QByteArray entry = pdf.mid(entries + qsizetype(i) * kXrefEntrySize, kXrefEntrySize);
    if (entry.at(17) != 'n') return std::nullopt;
    const qsizetype offset = entry.left(10).toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= xref) return std::nullopt;
    byOffset[offset] = i;
  }
  // Every object at an offset of its own.
  if (byOffset.empty() || qsizetype(byOffset.size()) != objects.size - 1) return std::nullopt;
  objects.head = pdf.left(byOffset.begin()->first);
  for (auto it = byOffset.begin(); it != byOffset.end(); ++it) {
    const auto next = std::next(it);
    const qsizetype end = next == byOffset.end() ? xref : next->first;
    QByteArray body = pdf.mid(it->first, end - it->first);
    if (!body.startsWith(QByteArray::number(it->second) + " 0 obj")) return std::nullopt;
    objects.bodies[it->second] = std::move(body);
    objects.order.push_back(it->second);
  }
  objects.trailer = pdf.mid(trailer, start - trailer);
  return objects;
}

QByteArray WriteObjects(const PdfObjects& objects) {
  QByteArray pdf = objects.head;
  std::map<int, qsizetype> offsets;
  for (const int number : objects.order) {
    offsets[number] = pdf.size();
    pdf += objects.bodies.at(number);
  }
  const qsizetype xref = pdf.size();
  pdf += "xref\n0 " + QByteArray::number(objects.size) + "\n0000000000 65535 f \n";
  for (int i = 1; i < objects.size; ++i) {
    pdf += QByteArray::number(offsets.at(i)).rightJustified(10, '0') + " 00000 n \n";
  }
  pdf += objects.trailer + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return pdf;
}

// The numbers of the objects "n 0 R" refers to in `text`.
std::vector<int> References(const QByteArray& text) {
  static const QRegularExpression reference(QStringLiteral("(\\d+) 0 R"));
  std::vector<int> numbers;
  auto it = reference.globalMatch(QString::fromLatin1(text));
  while (it.hasNext()) numbers.push_back(it.next().captured(1).toInt());
  return numbers;
}

std::optional<int> DictionaryReference(const QByteArray& body, const QByteArray& key) {
  const qsizetype at = body.indexOf(key + " ");
  if (at < 0) return std::nullopt;
  const auto numbers = References(body.mid(at + key.size(), 16));
  if (numbers.empty()) return std::nullopt;
  return numbers.front();
}

// The page objects in page order, from the page tree's root.
std::vector<int> PageObjects(const PdfObjects& objects) {
  for (const auto& [number, body] : objects.bodies) {
    if (!body.contains("/Type /Pages")) continue;
    const qsizetype kids = body.indexOf("/Kids");
    const qsizetype close = body.indexOf(']', kids);
    if (kids < 0 || close < 0) return {};
    return References(body.mid(kids, close - kids));
  }
  return {};
}

QByteArray ActualTextOperand(const QString& text) {
  QByteArray hex = "<FEFF";
  for (const QChar c : text) hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
  return hex + ">";
}

// One text item of a content stream: its lines from its "q" to its "Q",
// the lines of its "BT" and "ET", and what it draws.
struct TextItem {
  int first = 0;
  int last = 0;
  int begin = 0;
  int end = 0;
  double size = 0;
  double y = 0;
  int glyphs = 0;
};

std::vector<TextItem> TextItems(const QByteArrayList& lines) {
  static const QRegularExpression font(QStringLiteral("^/\\S+ ([-0-9.]+) Tf 1 0 0 -1 0 0 Tm$"));
  static const QRegularExpression position(QStringLiteral("^([-0-9.]+) ([-0-9.]+) Td "));
  std::vector<TextItem> items;
  for (int i = 0; i < lines.size(); ++i) {
    if (lines[i] != "BT") continue;
    int open = i - 1;
    while (open >= 0 && lines[open].startsWith('/')) --open;  // the item's own state
    int end = i + 1;
    while (end < lines.size() && lines[end] != "ET") ++end;
    const bool wrapped = open >= 0 && lines[open] == "q" && end + 1 < lines.size() && lines[end + 1] == "Q";
    if (wrapped && i + 2 < end) {
      const auto size = font.match(QString::fromLatin1(lines[i + 1]));
      const auto at = position.match(QString::fromLatin1(lines[i + 2]));
      int glyphs = 0;
      for (int k = i + 2; k < end; ++k) glyphs += int(lines[k].count(" Tj"));
      if (size.hasMatch() && at.hasMatch()) {
        items.push_back(
            {open, end + 1, i, end, size.captured(1).toDouble(), -at.captured(2).toDouble(), glyphs});
      }
    }
    i = end;
  }
  return items;
}

// The content with each line's text items marked with their part of the
// line's text. A line drawn as several items (Qt splits a line where the
// script changes) is marked item by item, one glyph per character, since a
// marked sequence begun in a text object must end in it.
QByteArray MarkLines(const QByteArray& content, const std::vector<PdfTextLine>& marks) {
  const QByteArrayList lines = content.split('\n');
  const std::vector<TextItem> items = TextItems(lines);
  std::map<int, QByteArray> before;  // line index -> what goes in front of it
  for (const PdfTextLine& mark : marks) {
    const QList<uint> characters = mark.text.toUcs4();  // code points
    std::vector<const TextItem*> run;
    bool contiguous = true;
    int glyphs = 0;
    for (const TextItem& item : items) {
      if (std::abs(item.size - mark.pixelSize) > 1e-6 ||
          std::abs(item.y - mark.baseline) > kPositionTolerance) {
        continue;
      }
      if (!run.empty() && run.back()->last + 1 != item.first) contiguous = false;
      run.push_back(&item);
      glyphs += item.glyphs;
    }
    if (run.empty() || !contiguous || glyphs != characters.size()) continue;
    qsizetype from = 0;
    for (const TextItem* item : run) {
      const QString part =
          QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()) + from, item->glyphs);
      from += item->glyphs;
      before[item->begin + 2] += "/Span <</ActualText " + ActualTextOperand(part) + ">> BDC\n";
      before[item->end] += "EMC\n";
    }
  }
  QByteArray marked;
  for (int i = 0; i < lines.size(); ++i) {
    if (const auto it = before.find(i); it != before.end()) marked += it->second;
    marked += lines[i];
    if (i + 1 < lines.size()) marked += '\n';
  }
  return marked;
}

// The marked form of a content stream object.
QByteArray MarkedObject(int number, const QByteArray& content, const std::vector<PdfTextLine>& marks) {
  const QByteArray marked = qCompress(MarkLines(content, marks)).mid(4);
  return QByteArray::number(number) + " 0 obj\n<<\n/Length " + QByteArray::number(marked.size()) +
         "\n/Filter /FlateDecode\n>>\nstream\n" + marked + "\nendstream\nendobj\n";
}

// The stream data of a flate-compressed stream, inflated.
QByteArray Inflated(const QByteArray& data) {
  const quint32 hint = quint32(std::min<qsizetype>(data.size() * 8, 1 << 24));
  QByteArray compressed;
  for (const int shift : {24, 16, 8, 0}) compressed += char((hint >> shift) & 0xFF);
  compressed += data;
  return qUncompress(compressed);
}

// The content stream object with its stream replaced: its length written
// in place, as the old length object may be shared.
std::optional<QByteArray> MarkedContentObject(const PdfObjects& objects, int number,
                                              const std::vector<PdfTextLine>& marks) {
  const QByteArray& body = objects.bodies.at(number);
  const qsizetype streamAt = body.indexOf("stream\n");
  if (streamAt < 0 || !body.left(streamAt).contains("/Filter /FlateDecode")) return std::nullopt;
  qsizetype length = -1;
  bool ok = false;
  if (const auto reference = DictionaryReference(body.left(streamAt), "/Length")) {
    const auto found = objects.bodies.find(*reference);
    if (found == objects.bodies.end()) return std::nullopt;
    const QByteArray value = found->second.mid(found->second.indexOf("obj") + 3);
    length = value.left(value.indexOf("endobj")).trimmed().toLongLong(&ok);
  }
  const qsizetype dataAt = streamAt + 7;
  if (!ok || length < 0 || dataAt + length > body.size()) return std::nullopt;
  // qUncompress takes the expected size in front (a hint: it grows as needed).
  const quint32 hint = quint32(std::min<qsizetype>(length * 8, 1 << 24));
  QByteArray compressed;
  for (const int shift : {24, 16, 8, 0}) compressed += char((hint >> shift) & 0xFF);
  compressed += body.mid(dataAt, length);
  const QByteArray content = qUncompress(compressed);
  if (content.isEmpty()) return std::nullopt;
  return MarkedObject(number, content, marks);
}

}  // namespace

QByteArray WithActualText(const QByteArray& pdf, const std::vector<std::vector<PdfTextLine>>& pages) {
  std::optional<PdfObjects> objects = ReadObjects(pdf);
  if (!objects) return pdf;
  const std::vector<int> pageObjects = PageObjects(*objects);
  if (pageObjects.size() != pages.size()) return pdf;
  for (std::size_t k = 0; k < pages.size(); ++k) {
    const auto page = objects->bodies.find(pageObjects[k]);
    if (page == objects->bodies.end()) return pdf;
    const auto contents = DictionaryReference(page->second, "/Contents");
    if (!contents || !objects->bodies.contains(*contents)) return pdf;
    const auto marked = MarkedContentObject(*objects, *contents, pages[k]);
    if (!marked) return pdf;
    objects->bodies[*contents] = *marked;
  }
  return WriteObjects(*objects);
}

namespace {

// Qt's writer begins a page object with this, and the cross-reference
// table at the end with the other.
const QByteArray kPageStart = "<<\n/Type /Page\n/Parent ";
const QByteArray kObjectEnd = ">>\nendobj\n";
const QByteArray kStreamStart = ">>\nstream\n";
const QByteArray kStreamEnd = "\nendstream\nendobj\n";
const QByteArray kXrefStart = "\nxref\n0 ";
// Received bytes are passed on in pieces of about this size.
constexpr qsizetype kOutPiece = 1 << 16;
// A content object's head ("<n> 0 obj" up to "stream") is never longer.
constexpr qsizetype kLongestHead = 256;

}  // namespace

PdfActualTextStream::PdfActualTextStream(Sink sink) : sink_(std::move(sink)) {
  open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

PdfActualTextStream::~PdfActualTextStream() = default;

qint64 PdfActualTextStream::readData(char*, qint64) { return -1; }

qint64 PdfActualTextStream::writeData(const char* data, qint64 size) {
  if (failed_) return -1;
  buffer_.append(data, size);
  Process();
  if (out_.size() >= kOutPiece && !Flush()) return -1;
  return size;
}

void PdfActualTextStream::Emit(const char* data, qsizetype size) { out_.append(data, size); }

void PdfActualTextStream::Drop(qsizetype size) {
  buffer_.remove(0, size);
  consumed_ += size;
}

bool PdfActualTextStream::Flush() {
  if (!failed_ && !out_.isEmpty() && !sink_(out_.constData(), static_cast<std::size_t>(out_.size()))) {
    failed_ = true;
  }
  out_.clear();
  return !failed_;
}

// Passes on everything up to a page's content object unchanged, and that
// object with its lines marked; keeps the cross-reference table and what
// follows it for Finish.
void PdfActualTextStream::Process() {
  for (;;) {
    switch (state_) {
      case State::kCopy: {
        const qsizetype page = buffer_.indexOf(kPageStart);
        const qsizetype xref = buffer_.indexOf(kXrefStart);
        if (xref >= 0 && (page < 0 || xref < page)) {
          Emit(buffer_.constData(), xref + 1);
          Drop(xref + 1);
          state_ = State::kTail;
          break;
        }
        if (page < 0) {
          // Keep what could be the start of a pattern cut in two.
          const qsizetype keep = std::max(kPageStart.size(), kXrefStart.size()) - 1;
          const qsizetype pass = buffer_.size() - keep;
          if (pass > 0) {
            Emit(buffer_.constData(), pass);
            Drop(pass);
          }
          return;
        }
        const qsizetype end = buffer_.indexOf(kObjectEnd, page);
        if (end < 0) {
          Emit(buffer_.constData(), page);
          Drop(page);
          return;
        }
        const qsizetype objectEnd = end + kObjectEnd.size();
        const QByteArray object = buffer_.mid(page, objectEnd - page);
        const qsizetype contents = object.indexOf("\n/Contents ");
        bool ok = false;
        const int number =
            contents < 0
                ? 0
                : object.mid(contents + 11, object.indexOf(' ', contents + 11) - contents - 11).toInt(&ok);
        Emit(buffer_.constData(), objectEnd);
        Drop(objectEnd);
        marks_ = pages_.empty() ? std::vector<PdfTextLine>() : std::move(pages_.front());
        if (!pages_.empty()) pages_.pop_front();
        if (ok) {
          contentNumber_ = number;
          contentStart_ = "\n" + QByteArray::number(number) + " 0 obj\n<<\n/Length ";
          state_ = State::kFindContent;
        }
        break;
      }
      case State::kFindContent: {
        const qsizetype at = buffer_.indexOf(contentStart_);
        if (at < 0) {
          const qsizetype pass = buffer_.size() - (contentStart_.size() - 1);
          if (pass > 0) {
            Emit(buffer_.constData(), pass);
            Drop(pass);
          }
          return;
        }
        Emit(buffer_.constData(), at + 1);
        Drop(at + 1);
        state_ = State::kContent;
        break;
      }
      case State::kContent: {
        // The object from its number to "endobj", once all of it is here.
        const qsizetype head = buffer_.indexOf(kStreamStart);
        if (head < 0 || head > kLongestHead || !buffer_.left(head).contains("/Filter /FlateDecode")) {
          if (head < 0 && buffer_.size() <= kLongestHead) return;
          state_ = State::kCopy;  // not the layout expected: passed on as it is
          break;
        }
        const qsizetype dataStart = head + kStreamStart.size();
        for (qsizetype from = dataStart;;) {
          const qsizetype end = buffer_.indexOf(kStreamEnd, from);
          if (end < 0) return;
          // The end pattern could stand inside the data by chance: the
          // data then does not inflate, and the next one is tried.
          const QByteArray content = Inflated(buffer_.mid(dataStart, end - dataStart));
          if (!content.isEmpty()) {
            const qsizetype objectEnd = end + kStreamEnd.size();
            const QByteArray marked = MarkedObject(contentNumber_, content, marks_);
            Emit(marked.constData(), marked.size());
            Drop(objectEnd);
            const qint64 growth = (shifts_.empty() ? 0 : shifts_.back().second) + marked.size() - objectEnd;
            shifts_.emplace_back(consumed_, growth);
            marks_.clear();
            state_ = State::kCopy;
            break;
          }
          from = end + 1;
        }
        break;
      }
      case State::kTail: return;
    }
  }
}

// The cross-reference table with every offset moved by the growth of the
// objects before it, and the trailer's offset of the table likewise.
QByteArray PdfActualTextStream::Tail() const {
  const auto shifted = [this](qint64 offset) {
    const auto after = std::upper_bound(shifts_.begin(), shifts_.end(), offset,
                                        [](qint64 value, const auto& shift) { return value < shift.first; });
    return offset + (after == shifts_.begin() ? 0 : std::prev(after)->second);
  };
  const QByteArray& tail = buffer_;
  constexpr qsizetype kEntry = 20;  // "oooooooooo ggggg n \n"
  const qsizetype countEnd = tail.indexOf('\n', 7);
  bool ok = false;
  const qsizetype count = countEnd < 0 ? 0 : tail.mid(7, countEnd - 7).trimmed().toLongLong(&ok);
  const qsizetype entries = countEnd + 1;
  const qsizetype trailer = entries + count * kEntry;
  const qsizetype start = tail.lastIndexOf("startxref\n");
  if (!ok || count < 1 || !tail.startsWith("xref\n0 ") || tail.mid(trailer, 7) != "trailer" ||
      start < trailer) {
    return tail;
  }
  QByteArray rewritten = tail.left(entries);
  for (qsizetype i = 0; i < count; ++i) {
    const QByteArray entry = tail.mid(entries + i * kEntry, kEntry);
    if (entry.at(17) != 'n') {
      rewritten += entry;
      continue;
    }
    rewritten +=
        QByteArray::number(shifted(entry.left(10).toLongLong())).rightJustified(10, '0') + entry.mid(10);
  }
  const qint64 xref = consumed_;  // the table's old offset
  rewritten +=
      tail.mid(trailer, start - trailer) + "startxref\n" + QByteArray::number(shifted(xref)) + "\n%%EOF\n";
  return rewritten;
}

bool PdfActualTextStream::Finish() {
  if (state_ != State::kTail) {
    Emit(buffer_.constData(), buffer_.size());
  } else {
    const QByteArray tail = Tail();
    Emit(tail.constData(), tail.size());
  }
  buffer_.clear();
  return Flush();
}

}  // namespace telso::exporting
