/*
 * Prints a record on A4 paper: a heading, the chart, the report lines and a footer on each page.
 * PrintProtocol shows the print dialog, makes a printer DC from the choice and opens the document;
 * PrintProtocolPages then measures and draws on that DC. Distances are worked out in printer
 * pixels from the density, so margins and type keep their size from printer to printer. Once the
 * dialog is accepted, failures are thrown as std::runtime_error naming the printer, after the DC
 * has been deleted; cancelling just returns false.
 */
#include "win/ProtocolPrint.h"

// windows.h defines a macro RGB that the core's graphics header must not see.
#undef RGB
#include "win/Chart5sec.h"
#include "win/GdiPainter.h"
#include "win/WinText.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace telso::win {
namespace {

constexpr double kMarginMillimetres = 20;
constexpr int kHeadingPoints = 13;
constexpr int kReportPoints = 10;
constexpr int kReportMinPoints = 6;
constexpr int kFooterPoints = 8;
constexpr SIZE kChartSize{kChart5secWidth, kChart5secHeight};
constexpr SIZE kA4Millimetres{210, 297};

struct Font {
  explicit Font(HFONT font) : handle(font) {}
  ~Font() { ::DeleteObject(handle); }
  // Each handle has one owner; a copy would delete it twice.
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  HFONT handle;
};

HFONT MakeFont(HDC dc, int points, bool fixed, bool bold = false) {
  // 10 points at 600 pixels per inch are 10 * 600 / 72, rounded to 83. The minus sign asks for the
  // size of the characters without internal leading.
  const int height = -::MulDiv(points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
  return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS,
                       fixed ? L"Courier New" : L"Arial");
}

int TextWidth(HDC dc, const std::wstring& text) {
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

int LineHeight(HDC dc) {
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  // The external leading is included, so lines set at this distance have the spacing the font asks
  // for.
  return metrics.tmHeight + metrics.tmExternalLeading;
}

// A line cut into pieces that fit `width`, at least one character each.
std::vector<std::wstring> Wrapped(HDC dc, const std::wstring& line, int width) {
  // An empty line also returns here as one empty piece, so it still takes up a line on the page.
  if (TextWidth(dc, line) <= width) return {line};
  std::vector<std::wstring> pieces;
  std::size_t from = 0;
  while (from < line.size()) {
    int fit = 0;
    SIZE size{};
    ::GetTextExtentExPointW(dc, line.c_str() + from, static_cast<int>(line.size() - from), width, &fit,
                            nullptr, &size);
    // At least one character is taken even when none fits or the call fails; otherwise the loop
    // would never end.
    std::size_t length = std::max<std::size_t>(1, static_cast<std::size_t>(fit));
    // A cut after a high surrogate would split a character in two. If 80 units fit and the 80th is
    // such a half, the piece ends at 79 and the pair starts the next one.
    if (from + length < line.size() && length > 1 && IS_HIGH_SURROGATE(line[from + length - 1])) --length;
    pieces.push_back(line.substr(from, length));
    from += length;
  }
  return pieces;
}

std::wstring TodayText() {
  // Starts empty, so the footer simply has no date if formatting fails.
  wchar_t date[128] = L"";
  ::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128, nullptr);
  return date;
}

}  // namespace

// Expects a DC on which StartDocW has succeeded. It starts and ends the pages itself but leaves
// ending or aborting the document to the caller, also when it throws.
void PrintProtocolPages(HDC printer, const chart::Chart& chart5sec, const ProtocolContent& content,
                        const std::string& failure) {
  const auto check = [&failure](bool ok) {
    if (!ok) throw std::runtime_error(failure);
  };
  const int dpiX = ::GetDeviceCaps(printer, LOGPIXELSX), dpiY = ::GetDeviceCaps(printer, LOGPIXELSY);
  // A printer DC has its origin at the corner of the printable area, not of the paper, so these
  // offsets are taken off the margins.
  const int offsetX = ::GetDeviceCaps(printer, PHYSICALOFFSETX),
            offsetY = ::GetDeviceCaps(printer, PHYSICALOFFSETY);
  const int pageWidth = ::GetDeviceCaps(printer, PHYSICALWIDTH),
            pageHeight = ::GetDeviceCaps(printer, PHYSICALHEIGHT);
  // At 600 pixels per inch 20 mm are 472 pixels; if the printable area begins 100 pixels in,
  // area.left is 372.
  const int marginX = static_cast<int>(kMarginMillimetres / 25.4 * dpiX);
  const int marginY = static_cast<int>(kMarginMillimetres / 25.4 * dpiY);
  // The text area in the printable area's coordinates.
  const RECT area{marginX - offsetX, marginY - offsetY, pageWidth - marginX - offsetX,
                  pageHeight - marginY - offsetY};
  const int width = area.right - area.left;

  const Font footerFont(MakeFont(printer, kFooterPoints, false));
  ::SelectObject(printer, footerFont.handle);
  const int footerHeight = LineHeight(printer);
  const int footerTop = area.bottom - footerHeight;
  // Keeps 8 points free above the footer text; the footer's rule runs inside this gap, 3 points
  // above the text.
  const int reportBottom = footerTop - ::MulDiv(8, dpiY, 72);
  const std::wstring today = TodayText();

  // The largest report size at which the widest line fits.
  int reportPoints = kReportPoints;
  // Tries 10, 9, 8 and 7 points and settles on 6 untested; lines still too wide at that size are
  // cut by Wrapped.
  for (; reportPoints > kReportMinPoints; --reportPoints) {
    // Lives for one round; footerFont is selected again before this font is deleted.
    const Font font(MakeFont(printer, reportPoints, true));
    ::SelectObject(printer, font.handle);
    const bool fits =
        std::all_of(content.reportLines.begin(), content.reportLines.end(),
                    [&](const std::wstring& line) { return TextWidth(printer, line) <= width; });
    ::SelectObject(printer, footerFont.handle);
    if (fits) break;
  }
  const Font reportFont(MakeFont(printer, reportPoints, true));
  const Font headingFont(MakeFont(printer, kHeadingPoints, false, true));

  // Has to run before EndPage, as it draws on the current page. It leaves its own font selected,
  // which is why the report loop selects reportFont for each piece.
  const auto footer = [&] {
    ::SelectObject(printer, footerFont.handle);
    // Half a point thick, 4 pixels at 600 per inch, and at least one pixel on a coarse device.
    HPEN rule = ::CreatePen(PS_SOLID, std::max(1, dpiY / 144), chart::kBlack);
    const HGDIOBJ old = ::SelectObject(printer, rule);
    const int ruleY = footerTop - ::MulDiv(3, dpiY, 72);
    ::MoveToEx(printer, area.left, ruleY, nullptr);
    ::LineTo(printer, area.right, ruleY);
    ::SelectObject(printer, old);
    ::DeleteObject(rule);
    ::SetTextAlign(printer, TA_TOP | TA_LEFT);
    ::TextOutW(printer, area.left, footerTop, content.recordFileName.c_str(),
               static_cast<int>(content.recordFileName.size()));
    ::SetTextAlign(printer, TA_TOP | TA_RIGHT);
    ::TextOutW(printer, area.right, footerTop, today.c_str(), static_cast<int>(today.size()));
    ::SetTextAlign(printer, TA_TOP | TA_LEFT);
  };

  check(::StartPage(printer) > 0);
  ::SetBkMode(printer, TRANSPARENT);
  ::SetTextColor(printer, chart::kBlack);

  // Heading.
  const std::wstring heading = content.reportLines.empty() ? std::wstring() : content.reportLines.front();
  ::SelectObject(printer, headingFont.handle);
  const int headingBand = ::MulDiv(24, dpiY, 72);
  ::SetTextAlign(printer, TA_TOP | TA_CENTER);
  ::TextOutW(printer, (area.left + area.right) / 2, area.top + (headingBand - LineHeight(printer)) / 2,
             heading.c_str(), static_cast<int>(heading.size()));
  ::SetTextAlign(printer, TA_TOP | TA_LEFT);

  // The chart, painted as in the window at its designed size and scaled to
  // the text width.
  const int chartTop = area.top + headingBand + ::MulDiv(6, dpiY, 72);
  // The height follows from the width, so the chart keeps its designed proportions.
  const int chartHeight = ::MulDiv(width, kChartSize.cy, kChartSize.cx);
  // A picture of the record rather than of the window: the bottom axis
  // title the chart starts with, no marker drawn larger, on white paper.
  {
    // A copy, so the changes below do not reach the chart in the window.
    chart::Chart picture = chart5sec;
    picture.SetBottomAxisCaption(std::string(kBottomAxisCaption));
    picture.SetHighlightedPoint(-1, -1);
    const RECT place{area.left, chartTop, area.left + width, chartTop + chartHeight};
    PaintChartScaled(printer, place, picture, {kChartSize.cx, kChartSize.cy},
                     chart::ChartStyle{chart::kWhite, 0});
  }

  // The report, continued on further pages where it does not fit.
  ::SelectObject(printer, reportFont.handle);
  ::SetBkMode(printer, TRANSPARENT);
  ::SetTextColor(printer, chart::kBlack);
  // Measured only now because it depends on the selected font, here the report's at the size found
  // above.
  const int lineHeight = LineHeight(printer);
  int y = chartTop + chartHeight + ::MulDiv(14, dpiY, 72);
  bool pageHolds = true;  // something stands on the page: a line that does not fit goes to the next
  for (const std::wstring& line : content.reportLines) {
    for (const std::wstring& piece : Wrapped(printer, line, width)) {
      // Checked before a piece is drawn, so a further page is begun only when there is text for
      // it. With reportBottom at 6000 and lines of 94, a piece at 5920 would end at 6014 and moves
      // on.
      if (y + lineHeight > reportBottom && pageHolds) {
        footer();
        check(::EndPage(printer) > 0);
        check(::StartPage(printer) > 0);
        ::SetBkMode(printer, TRANSPARENT);
        y = area.top;
        pageHolds = false;
      }
      ::SelectObject(printer, reportFont.handle);
      ::TextOutW(printer, area.left, y, piece.c_str(), static_cast<int>(piece.size()));
      y += lineHeight;
      pageHolds = true;
    }
  }
  // The loop closes only the pages it leaves, so the last one gets its footer and its end here.
  footer();
  check(::EndPage(printer) > 0);
}

namespace {

// DEVNAMES for a printer by name, as the print dialog takes it to start with.
HGLOBAL DevNamesFor(const std::wstring& printer) {
  const std::size_t chars = 3 + printer.size() + 1 + 1;  // driver "", device, port ""
  // Zeroed memory supplies the empty driver and port names and all the terminators; only the
  // device name is written.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + chars * sizeof(wchar_t));
  if (memory == nullptr) return nullptr;
  auto* names = static_cast<DEVNAMES*>(::GlobalLock(memory));
  auto* text = reinterpret_cast<wchar_t*>(names + 1);
  // Offsets count characters from the start of the structure, not bytes. Its 8 bytes make base 4,
  // so a name of 10 characters gives driver 4, device 5 and port 16.
  const WORD base = static_cast<WORD>(sizeof(DEVNAMES) / sizeof(wchar_t));
  names->wDriverOffset = base;
  names->wDeviceOffset = static_cast<WORD>(base + 1);
  std::memcpy(text + 1, printer.c_str(), printer.size() * sizeof(wchar_t));
  names->wOutputOffset = static_cast<WORD>(base + 1 + printer.size() + 1);
  ::GlobalUnlock(memory);
  return memory;
}

// Opening the printer is the test, so a remembered name that no longer opens is not handed to the
// dialog.
bool PrinterInstalled(const std::wstring& name) {
  HANDLE handle = nullptr;
  if (name.empty() || !::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &handle, nullptr)) return false;
  ::ClosePrinter(handle);
  return true;
}

}  // namespace

bool PrintProtocol(HWND owner, const chart::Chart& chart5sec, const ProtocolContent& content,
                   const std::wstring& preferredPrinter) {
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  // Copies and collation are left to the driver through the DEVMODE, so the pages are sent once.
  dialog.Flags = PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
  dialog.nCopies = 1;
  if (PrinterInstalled(preferredPrinter)) dialog.hDevNames = DevNamesFor(preferredPrinter);
  const BOOL accepted = ::PrintDlgW(&dialog);
  std::wstring printerName;
  HDC printer = nullptr;
  if (accepted && dialog.hDevNames != nullptr) {
    if (const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(dialog.hDevNames))) {
      // Copied out because the block is freed below, while the name is still needed for the error
      // text.
      printerName = reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset;
      ::GlobalUnlock(dialog.hDevNames);
    }
    // The page is laid out for A4, portrait, whatever paper the printer
    // would take by default.
    auto* mode = dialog.hDevMode == nullptr ? nullptr : static_cast<DEVMODEW*>(::GlobalLock(dialog.hDevMode));
    if (mode != nullptr) {
      // The driver heeds only members whose bits are set in dmFields. Existing bits stay, so the
      // other choices from the dialog survive.
      mode->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
      mode->dmPaperSize = DMPAPER_A4;
      mode->dmPaperWidth = 2100;  // tenths of a millimetre
      mode->dmPaperLength = 2970;
      mode->dmOrientation = DMORIENT_PORTRAIT;
    }
    // The mode has to stay locked during this call; a null mode means the driver's own defaults.
    printer = ::CreateDCW(L"WINSPOOL", printerName.c_str(), nullptr, mode);
    if (mode != nullptr) ::GlobalUnlock(dialog.hDevMode);
  }
  // The dialog may have replaced the handle from DevNamesFor, so whatever the structure holds now
  // is freed, after a cancel as well and before anything can throw.
  if (dialog.hDevNames != nullptr) ::GlobalFree(dialog.hDevNames);
  if (dialog.hDevMode != nullptr) ::GlobalFree(dialog.hDevMode);
  if (!accepted) return false;
  const std::string failure = "Cannot print on " + Utf8FromWide(printerName);
  if (printer == nullptr) throw std::runtime_error(failure);
  DOCINFOW document{};
  document.cbSize = sizeof document;
  document.lpszDocName = content.documentName.c_str();
  // No document is open on failure, so there is nothing to abort and only the DC goes.
  if (::StartDocW(printer, &document) <= 0) {
    ::DeleteDC(printer);
    throw std::runtime_error(failure);
  }
  // Any exception, std::bad_alloc included, discards the job and deletes the DC before it travels
  // on.
  try {
    PrintProtocolPages(printer, chart5sec, content, failure);
  } catch (...) {
    ::AbortDoc(printer);
    ::DeleteDC(printer);
    throw;
  }
  // The result is kept until the DC is deleted, so the throw below leaks nothing.
  const bool ended = ::EndDoc(printer) > 0;
  ::DeleteDC(printer);
  if (!ended) throw std::runtime_error(failure);
  return true;
}

}  // namespace telso::win
