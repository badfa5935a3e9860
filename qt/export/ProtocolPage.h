// The examination protocol: a subject's report and chart on one A4 page,
// for filing and handing over, written as PDF or sent to a printer.
//
// Page (portrait, 20 mm margins; every text is real text in the document,
// in embedded fonts):
//   - the report's first line as the heading, centred, in bold;
//   - the solving-time chart over the full text width, in the proportions
//     of the window's chart (1023 x 369), painted by the chart's own code as
//     vector graphics, on white paper;
//   - the report lines in the fixed-pitch font, as given (an edited report
//     prints as edited). The font shrinks (down to kReportMinPoints) until
//     the widest line fits; a line still too wide continues on the next
//     line. Lines that do not fit the page continue on further pages;
//   - a footer on every page: the record's file name at the left, the
//     page's creation date in the user's regional format at the right.
//
// The pages are painted on any paged device whose page layout the caller
// has set (SetProtocolPageLayout): a QPdfWriter (also in a worker thread, as
// batch does) or a QPrinter.
//
// Throws ExportError when the device refuses to paint (see below).
#pragma once

#include "core/analysis/AnalysisResult.h"

#include <QByteArray>
#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <span>
#include <string>

class QPagedPaintDevice;

namespace telso::exporting {

struct ProtocolContent {
  analysis::AnalysisResult result;  // the chart's data
  char decimalSeparator = '.';      // the one the record was read with (Windows-1251)
  QStringList reportLines;          // the report as it stands
  QString recordFileName;           // shown in the footer
  QDate created;                    // shown in the footer
};

// A record's protocol with its report as analysed, the file name without
// its folder and today's date.
ProtocolContent ProtocolOfRecord(const analysis::AnalysisResult& result, char decimalSeparator,
                                 const QString& recordFile);

// Page geometry, in points (1/72 inch) from the page's top left corner.
inline constexpr double kProtocolMarginMillimetres = 20;
inline constexpr double kHeadingPoints = 13;
inline constexpr double kReportPoints = 10;
inline constexpr double kReportMinPoints = 6;
inline constexpr double kFooterPoints = 8;
// Where the chart lies on an A4 page.
QRectF ProtocolChartRect();

// A4 portrait with the protocol's margins.
void SetProtocolPageLayout(QPagedPaintDevice& device);

// The footer's date text: the date in the regional short format.
QString ProtocolDateText(const QDate& date);

// The protocols in order as a document on a device whose page layout is set
// and on which no painter is active: each protocol starts on a new page and
// takes more than one only when its report overflows. At least one
// protocol must be given. Throws ExportError `failure` when the device
// refuses to paint or to start a page.
void PaintProtocolDocument(QPagedPaintDevice& device, std::span<const ProtocolContent> protocols,
                           const std::string& failure);

// A PDF document of the protocols (PaintProtocolDocument), its report lines
// marked with their actual text (PdfActualText.h) so that they are copied
// and extracted as they stand, runs of spaces included.
QByteArray ProtocolPdf(std::span<const ProtocolContent> protocols);

// A document of protocols written while they come, one after another,
// straight into its file (AtomicFile), so that its memory does not grow
// with its pages: the bytes of ProtocolPdf for the same protocols. The file
// appears under its name only on Commit; a book destroyed before vanishes.
// Throws ExportError: "Cannot create file %s" (the path) when the file
// cannot be created or put in place, "Stream write error" when its bytes
// cannot be written, "Too many open files".
class ProtocolBook {
 public:
  explicit ProtocolBook(const std::filesystem::path& path);
  ~ProtocolBook();
  ProtocolBook(const ProtocolBook&) = delete;
  ProtocolBook& operator=(const ProtocolBook&) = delete;

  void Add(const ProtocolContent& protocol);
  bool Empty() const;
  // At least one protocol must have been added.
  void Commit();

 private:
  struct State;
  void Begin();
  void Paint(const ProtocolContent& protocol);

  std::unique_ptr<State> state_;
};

// ProtocolPdf saved atomically (AtomicFileSave.h).
void SaveProtocolPdf(const QString& path, std::span<const ProtocolContent> protocols);
void SaveProtocolPdf(const std::filesystem::path& path, std::span<const ProtocolContent> protocols);

}  // namespace telso::exporting
