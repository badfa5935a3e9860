// The examination protocol on paper: one A4 page (more when the report
// overflows) painted with GDI on a printer chosen in the print dialog.
//
// Page (20 mm margins): the report's first line as the heading, centred, in
// bold Arial; the solving-time chart over the full text width in the
// proportions of the window's chart (1023 x 369), painted by the chart's own
// code; the report lines in Courier New, 10 points, smaller (down to 6) until
// the widest line fits, a line still too wide continued on the next line;
// on every page a footer with the record's file name at the left and the
// date at the right. A PDF comes from a PDF printer («Microsoft Print to PDF»).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "core/chart/Chart.h"

#include <string>
#include <vector>

namespace telso::win {

struct ProtocolContent {
  std::vector<std::wstring> reportLines;  // the report as it stands
  std::wstring recordFileName;            // shown in the footer
  std::wstring documentName;              // the print job's name
};

// Paints the protocol's pages on a printer's device context between
// StartDoc and EndDoc. Throws std::runtime_error `failure` when the
// printer refuses a step.
void PrintProtocolPages(HDC printer, const chart::Chart& chart5sec, const ProtocolContent& content,
                        const std::string& failure);

// The print dialog, then the pages on the printer chosen; false when the
// user cancels. `preferredPrinter`, when installed, is chosen at first.
bool PrintProtocol(HWND owner, const chart::Chart& chart5sec, const ProtocolContent& content,
                   const std::wstring& preferredPrinter = {});

}  // namespace telso::win
