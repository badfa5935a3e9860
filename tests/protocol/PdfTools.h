// Poppler's command-line tools and the built telso-oc-cli run as programs,
// for reading back the protocol documents as a person's PDF viewer would.
#pragma once

#include <QImage>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace telso::testing {

struct ProgramRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a program with arguments (no shell words); `environment` holds more
// NAME=value words for it.
ProgramRun RunProgram(const std::vector<std::string>& command,
                      const std::vector<std::string>& environment = {});

// telso-oc-cli without a display; `environment` as for RunProgram.
ProgramRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// pdftotext -layout (with -fixed `pitch` points when pitch > 0) of one page
// (0: all pages), as UTF-8 lines without trailing spaces.
std::vector<std::string> PdfTextLines(const std::filesystem::path& pdf, double pitch = 0, int page = 0);
// pdftotext in reading order (no layout), as UTF-8 lines.
std::vector<std::string> PdfReadingOrderLines(const std::filesystem::path& pdf);
int PdfPageCount(const std::filesystem::path& pdf);
// The rows of pdffonts: name, type, encoding, emb, sub, uni.
std::vector<std::vector<std::string>> PdfFonts(const std::filesystem::path& pdf);
// The first page rendered by pdftoppm at `dpi`.
QImage RenderPdfPage(const std::filesystem::path& pdf, int dpi, int page = 1);

// Words separated by single spaces.
std::string SquashSpaces(const std::string& text);

}  // namespace telso::testing
