#include "qt/export/ProtocolPage.h"

#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/ErrorText.h"
#include "core/text/FileMessages.h"
#include "core/text/Utf8Path.h"
#include "qt/chart/LineChart.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/ChartFill.h"
#include "qt/export/Cp1251String.h"
#include "qt/export/ExportError.h"
#include "qt/export/PdfActualText.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace telso::exporting {
namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// Bands of the page, in points.
constexpr double kHeadingBand = 24;   // the heading line
constexpr double kHeadingGap = 6;     // between heading and chart
constexpr double kChartGap = 14;      // between chart and report
constexpr double kFooterGap = 8;      // between the report's last line and the footer rule
constexpr double kFooterRuleGap = 3;  // between the footer rule and the footer text
constexpr double kFooterRuleWidth = 0.5;
constexpr double kFontStep = 0.5;
// The chart's lines at one pixel of the window's chart.
constexpr qreal kChartLineWidth = 1;
const QString kCreator = QStringLiteral("TELSO.OC.An");
const std::string kWriteFailure = graphics::kStreamWriteErrorMessage;
// The page is laid out in tenths of a point whatever the device's
// resolution, with fonts sized in those units: the characters then stand
// where their design puts them (a device-sized font would round its size to
// whole device pixels and shift the report's columns), and PDF documents
// use the same resolution, so that nothing needs scaling.
constexpr int kUnitsPerPoint = 10;
constexpr int kPdfResolution = 72 * kUnitsPerPoint;

QFont SansFont(double points, bool bold = false) {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(qRound(points * kUnitsPerPoint));
  font.setBold(bold);
  return font;
}

QFont FixedFont(double points) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(qRound(points * kUnitsPerPoint));
  return font;
}

double ChartTop() { return kHeadingBand + kHeadingGap; }

double ChartHeight(double width) { return width * kChart5secHeight / kChart5secWidth; }

// The largest size from `largest` down to `smallest` at which every text
// fits `width` device units; `smallest` when none does.
template <typename MakeFont>
QFont FittingFont(const QStringList& texts, double width, double largest, double smallest,
                  QPaintDevice& device, MakeFont makeFont) {
  for (double points = largest; points > smallest; points -= kFontStep) {
    const QFont font = makeFont(points);
    const QFontMetricsF metrics(font, &device);
    const bool fits = std::all_of(texts.begin(), texts.end(), [&](const QString& text) {
      return metrics.horizontalAdvance(text) <= width;
    });
    if (fits) return font;
  }
  return makeFont(smallest);
}

// A line cut into pieces that fit `width` (at least one character each),
// never between the halves of a surrogate pair; an empty line stays one
// empty piece. The font is fixed-pitch, so a piece's length is first
// guessed from one character's advance and then corrected, which keeps
// every measurement short however long the line is.
QStringList WrappedLine(const QString& line, const QFontMetricsF& metrics, double width) {
  const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
  if (fits(line)) return {line};
  const qsizetype guess =
      std::max<qsizetype>(1, static_cast<qsizetype>(width / metrics.horizontalAdvance(QLatin1Char('M'))));
  QStringList pieces;
  qsizetype from = 0;
  while (from < line.size()) {
    qsizetype length = std::min(guess, line.size() - from);
    while (length > 1 && !fits(line.mid(from, length))) --length;
    while (from + length < line.size() && fits(line.mid(from, length + 1))) ++length;
    if (from + length < line.size() && length > 1 && line.at(from + length - 1).isHighSurrogate()) {
      --length;
    }
    pieces.append(line.mid(from, length));
    from += length;
  }
  return pieces;
}

// The report lines drawn on each page, in page order.
using PageMarks = std::deque<std::vector<PdfTextLine>>;

class ProtocolPainter {
 public:
  // marks, when given, gets a list per page painted with the report lines
  // drawn on it.
  ProtocolPainter(QPainter& painter, QPagedPaintDevice& device, const ProtocolContent& content,
                  const std::string& failure, PageMarks* marks)
      : painter_(painter),
        device_(device),
        content_(content),
        failure_(failure),
        marks_(marks),
        unit_(kUnitsPerPoint),
        area_(device.pageLayout().paintRect(QPageLayout::Point)) {}

  void Paint() {
    if (marks_ != nullptr) marks_->emplace_back();
    painter_.save();
    painter_.scale(device_.logicalDpiX() / double(kPdfResolution),
                   device_.logicalDpiY() / double(kPdfResolution));
    PaintHeading();
    PaintChart();
    PaintReport();
    painter_.restore();
  }

 private:
  double Width() const { return area_.width() * unit_; }
  double Height() const { return area_.height() * unit_; }
  double Device(double points) const { return points * unit_; }

  void PaintHeading() {
    const QString heading = content_.reportLines.value(0);
    const QFont font = FittingFont({heading}, Width(), kHeadingPoints, kReportMinPoints, device_,
                                   [](double points) { return SansFont(points, true); });
    const QFontMetricsF metrics(font, &device_);
    // The whole line is the report's first line again, so an elided
    // heading loses nothing.
    const QString shown = metrics.elidedText(heading, Qt::ElideRight, Width());
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    const double x = (Width() - metrics.horizontalAdvance(shown)) / 2;
    const double baseline = (Device(kHeadingBand) - metrics.height()) / 2 + metrics.ascent();
    painter_.drawText(QPointF(x, baseline), shown);
  }

  void PaintChart() {
    chart::ChartPicture chart;
    SetUpChart5sec(chart);
    FillChart5sec(chart, content_.result, content_.decimalSeparator);
    const QSize client(kChart5secWidth, kChart5secHeight);
    painter_.save();
    painter_.translate(0, Device(ChartTop()));
    const double scale = Width() / client.width();
    painter_.scale(scale, scale);
    chart.Paint(painter_, client, chart::ChartPaintStyle{Qt::white, kChartLineWidth});
    painter_.restore();
  }

  void PaintFooter() {
    const QFont font = SansFont(kFooterPoints);
    const QFontMetricsF metrics(font, &device_);
    const double baseline = Height() - metrics.descent();
    const double rule = Height() - metrics.height() - Device(kFooterRuleGap);
    painter_.setPen(QPen(Qt::black, Device(kFooterRuleWidth)));
    painter_.drawLine(QPointF(0, rule), QPointF(Width(), rule));
    painter_.setFont(font);
    const QString date = ProtocolDateText(content_.created);
    const double dateWidth = metrics.horizontalAdvance(date);
    // The name as the error report writes it: a character that would reorder
    // the line or not show at all appears as an escape.
    const QByteArray utf8 = content_.recordFileName.toUtf8();
    const std::string visible = text::VisibleText(std::string_view(utf8.constData(), utf8.size()));
    const QString name =
        metrics.elidedText(QString::fromUtf8(visible.data(), static_cast<qsizetype>(visible.size())),
                           Qt::ElideMiddle, Width() - dateWidth - Device(kFooterGap));
    painter_.drawText(QPointF(0, baseline), name);
    painter_.drawText(QPointF(Width() - dateWidth, baseline), date);
    footerTop_ = rule;
  }

  void PaintReport() {
    PaintFooter();
    const QFont font =
        FittingFont(content_.reportLines, Width(), kReportPoints, kReportMinPoints, device_, FixedFont);
    const QFontMetricsF metrics(font, &device_);
    const double bottom = footerTop_ - Device(kFooterGap);
    double top = Device(ChartTop() + ChartHeight(area_.width()) + kChartGap);
    painter_.setFont(font);
    painter_.setPen(Qt::black);
    for (const QString& line : content_.reportLines) {
      for (const QString& piece : WrappedLine(line, metrics, Width())) {
        if (top + metrics.height() > bottom) {
          if (!device_.newPage()) throw ExportError(failure_);
          if (marks_ != nullptr) marks_->emplace_back();
          PaintFooter();
          painter_.setFont(font);
          painter_.setPen(Qt::black);
          top = 0;
        }
        const double baseline = top + metrics.ascent();
        painter_.drawText(QPointF(0, baseline), piece);
        if (marks_ != nullptr) {
          marks_->back().push_back(
              {painter_.transform().map(QPointF(0, baseline)).y(), font.pixelSize(), piece});
        }
        top += metrics.lineSpacing();
      }
    }
  }

  QPainter& painter_;
  QPagedPaintDevice& device_;
  const ProtocolContent& content_;
  const std::string& failure_;
  PageMarks* marks_;
  double unit_;  // painting units per point
  QRectF area_;  // the printable area, in points
  double footerTop_ = 0;
};

void PaintDocument(QPagedPaintDevice& device, std::span<const ProtocolContent> protocols,
                   const std::string& failure, PageMarks* marks) {
  if (protocols.empty()) throw std::invalid_argument("PaintProtocolDocument: no protocol");
  // A painter whose end failed (the PDF engine out of memory) is still
  // active, and its destructor would end it again, throwing out of a
  // destructor: it is ended once more here, and let go where that fails too.
  auto painter = std::make_unique<QPainter>();
  const auto end = [&painter] {
    try {
      return painter->end();
    } catch (...) {
      try {
        painter->end();
      } catch (...) {
      }
      if (painter->isActive()) (void)painter.release();
      throw;
    }
  };
  try {
    if (!painter->begin(&device)) throw ExportError(failure);
    for (std::size_t i = 0; i < protocols.size(); ++i) {
      if (i > 0 && !device.newPage()) throw ExportError(failure);
      ProtocolPainter(*painter, device, protocols[i], failure, marks).Paint();
    }
  } catch (...) {
    if (painter->isActive()) end();
    throw;
  }
  if (!end()) throw ExportError(failure);
}

}  // namespace

ProtocolContent ProtocolOfRecord(const analysis::AnalysisResult& result, char decimalSeparator,
                                 const QString& recordFile) {
  ProtocolContent content;
  content.result = result;
  content.decimalSeparator = decimalSeparator;
  for (const auto& line : result.report) content.reportLines.append(FromCp1251(line));
  content.recordFileName = QFileInfo(recordFile).fileName();
  content.created = QDate::currentDate();
  return content;
}

QRectF ProtocolChartRect() {
  const double margin = kProtocolMarginMillimetres * kPointsPerMillimetre;
  const double width = QPageSize(QPageSize::A4).size(QPageSize::Point).width() - 2 * margin;
  return {margin, margin + ChartTop(), width, ChartHeight(width)};
}

void SetProtocolPageLayout(QPagedPaintDevice& device) {
  const double margin = kProtocolMarginMillimetres;
  device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                   QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter));
}

QString ProtocolDateText(const QDate& date) { return QLocale::system().toString(date, QLocale::ShortFormat); }

void PaintProtocolDocument(QPagedPaintDevice& device, std::span<const ProtocolContent> protocols,
                           const std::string& failure) {
  PaintDocument(device, protocols, failure, nullptr);
}

QByteArray ProtocolPdf(std::span<const ProtocolContent> protocols) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(kPdfResolution);
  SetProtocolPageLayout(writer);
  writer.setCreator(kCreator);
  if (protocols.size() == 1) writer.setTitle(protocols.front().reportLines.value(0));
  PageMarks marks;
  PaintDocument(writer, protocols, kWriteFailure, &marks);
  // The report lines keep their runs of spaces for readers that copy or
  // extract the text.
  return WithActualText(bytes, std::vector<std::vector<PdfTextLine>>(marks.begin(), marks.end()));
}

void SaveProtocolPdf(const QString& path, std::span<const ProtocolContent> protocols) {
  const QByteArray bytes = ProtocolPdf(protocols);
  SaveFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void SaveProtocolPdf(const std::filesystem::path& path, std::span<const ProtocolContent> protocols) {
  const QByteArray bytes = ProtocolPdf(protocols);
  SaveFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

}  // namespace telso::exporting

namespace telso::exporting {

struct ProtocolBook::State {
  explicit State(const std::filesystem::path& target)
      : path(target),
        file(target),
        stream([this](const char* data, std::size_t size) {
          try {
            file.Write(std::string_view(data, size));
            return true;
          } catch (const std::exception&) {
            return false;
          }
        }),
        writer(&stream) {
    writer.setResolution(kPdfResolution);
    SetProtocolPageLayout(writer);
    writer.setCreator(kCreator);
  }

  std::filesystem::path path;
  graphics::AtomicFile file;
  PdfActualTextStream stream;
  QPdfWriter writer;
  QPainter painter;
  std::optional<ProtocolContent> first;  // held until a second one comes: the title depends on it
  std::size_t count = 0;
};

namespace {

[[noreturn]] void Rethrow(const std::filesystem::path& path) {
  try {
    throw;
  } catch (const graphics::EFCreateError&) {
    throw ExportError("Cannot create file " + text::Utf8FromPath(path));
  } catch (const graphics::EWriteError& error) {
    throw ExportError(error.what());
  } catch (const graphics::ETooManyOpenFiles& error) {
    throw ExportError(error.what());
  }
}

}  // namespace

ProtocolBook::ProtocolBook(const std::filesystem::path& path) {
  try {
    state_ = std::make_unique<State>(path);
  } catch (...) {
    Rethrow(path);
  }
}

ProtocolBook::~ProtocolBook() {
  if (!state_ || !state_->painter.isActive()) return;
  // Ending a painter can fail for memory (the PDF engine); once more, and a
  // painter that still cannot end is let go, since its own destructor would
  // end it again and throw out of a destructor.
  try {
    state_->painter.end();
    return;
  } catch (...) {
  }
  try {
    state_->painter.end();
  } catch (...) {
  }
  if (state_->painter.isActive()) (void)state_.release();
}

void ProtocolBook::Begin() {
  if (!state_->painter.begin(&state_->writer)) throw ExportError(kWriteFailure);
}

void ProtocolBook::Paint(const ProtocolContent& protocol) {
  State& state = *state_;
  if (state.count > 0 && !state.writer.newPage()) throw ExportError(kWriteFailure);
  ProtocolPainter(state.painter, state.writer, protocol, kWriteFailure, &state.stream.Pages()).Paint();
  ++state.count;
}

void ProtocolBook::Add(const ProtocolContent& protocol) {
  State& state = *state_;
  if (state.count == 0 && !state.first) {
    state.first = protocol;
    return;
  }
  if (state.first) {
    Begin();
    Paint(*state.first);
    state.first.reset();
  }
  Paint(protocol);
}

bool ProtocolBook::Empty() const { return state_->count == 0 && !state_->first; }

void ProtocolBook::Commit() {
  State& state = *state_;
  if (Empty()) throw std::logic_error("ProtocolBook: no protocol");
  if (state.first) {
    // One protocol: the document its own save writes, with its title.
    state.writer.setTitle(state.first->reportLines.value(0));
    Begin();
    Paint(*state.first);
    state.first.reset();
  }
  if (!state.painter.end() || !state.stream.Finish()) throw ExportError(kWriteFailure);
  try {
    state.file.Commit();
  } catch (...) {
    Rethrow(state.path);
  }
}

}  // namespace telso::exporting
