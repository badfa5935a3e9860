#include "export/PdfActualText.h"

#include <QByteArrayList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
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
  const QByteArray marked = qCompress(MarkLines(content, marks)).mid(4);
  return QByteArray::number(number) + " 0 obj\n<<\n/Length " + QByteArray::number(marked.size()) +
         "\n/Filter /FlateDecode\n>>\nstream\n" + marked + "\nendstream\nendobj\n";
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

}  // namespace telso::exporting
