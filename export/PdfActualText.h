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
#include <QString>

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

}  // namespace telso::exporting
