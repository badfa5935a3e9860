/*
 * Runs external programs for the protocol tests and turns their output into values that can be
 * compared. RunProgram is the common way out: it quotes the words, runs them through the shell and
 * collects the exit code and both output streams by way of scratch files. The PDF helpers call the
 * Poppler tools through it and look at the output, not at the exit code, so a tool that produces
 * nothing shows up as an empty list, -1 or a null image.
 */
#include "PdfTools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace telso::testing {
namespace {

// Inside single quotes the shell takes everything literally except the quote itself, which is
// written by closing, adding an escaped quote and reopening: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Only makes up a name and creates nothing. The process id separates processes, the counter
// separates calls within one.
std::filesystem::path Scratch(const std::string& what) {
  static int counter = 0;
  return std::filesystem::temp_directory_path() /
         ("telso-pdf-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + what);
}

// Trailing spaces and the form feeds that pdftotext puts between pages are dropped, so "\fTitle  "
// becomes "Title". Blank lines stay in the list as empty strings.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\f')) line.pop_back();
    if (!line.empty() && line.front() == '\f') line.erase(0, 1);
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
  const auto out = Scratch(".out");
  const auto err = Scratch(".err");
  // The env command takes NAME=value words ahead of the program, so the environment has to be
  // added before the command.
  std::string line = "env";
  for (const auto& word : environment) line += " " + Quote(word);
  for (const auto& word : command) line += " " + Quote(word);
  line += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
  const int status = std::system(line.c_str());
  // Both files must be read before they are removed below. A program that cannot be found gives
  // the shell's usual 127, while -1 means that the shell did not exit normally.
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

ProgramRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  // Runs the tool without a display. The -u options must precede the assignments, so the
  // environment goes into the command here and RunProgram's own parameter is left alone.
  std::vector<std::string> command = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
  command.insert(command.end(), environment.begin(), environment.end());
  command.push_back(TELSO_CLI_PATH);
  command.insert(command.end(), args.begin(), args.end());
  return RunProgram(command);
}

std::vector<std::string> PdfTextLines(const std::filesystem::path& pdf, double pitch, int page) {
  std::vector<std::string> command = {"pdftotext", "-layout", "-enc", "UTF-8"};
  // A pitch of zero or less leaves the spacing to pdftotext, and a page of zero or less selects
  // the whole document.
  if (pitch > 0) command.insert(command.end(), {"-fixed", std::to_string(pitch)});
  if (page > 0) command.insert(command.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
  command.insert(command.end(), {pdf.string(), "-"});
  return SplitLines(RunProgram(command).out);
}

std::vector<std::string> PdfReadingOrderLines(const std::filesystem::path& pdf) {
  return SplitLines(RunProgram({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}).out);
}

int PdfPageCount(const std::filesystem::path& pdf) {
  const ProgramRun run = RunProgram({"pdfinfo", pdf.string()});
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    // The prefix has 6 characters, and stoi skips the blanks that follow it.
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  }
  return -1;
}

std::vector<std::vector<std::string>> PdfFonts(const std::filesystem::path& pdf) {
  const ProgramRun run = RunProgram({"pdffonts", pdf.string()});
  std::vector<std::vector<std::string>> rows;
  const auto lines = SplitLines(run.out);
  for (std::size_t i = 2; i < lines.size(); ++i) {  // past the header and its rule
    if (lines[i].empty()) continue;
    // Columns: name, type (may hold spaces), encoding, emb, sub, uni, object, generation.
    std::istringstream words(lines[i]);
    std::vector<std::string> all;
    for (std::string word; words >> word;) all.push_back(word);
    if (all.size() < 8) continue;
    std::string type;
    // The last six words are fixed columns, so whatever lies between them and the name is the
    // type. In "F CID TrueType Identity-H yes yes yes 8 0", words 1 and 2 form "CID TrueType" and
    // word 3 is the encoding.
    for (std::size_t k = 1; k + 6 < all.size(); ++k) type += (type.empty() ? "" : " ") + all[k];
    const std::size_t n = all.size();
    rows.push_back({all[0], type, all[n - 6], all[n - 5], all[n - 4], all[n - 3]});
  }
  return rows;
}

QImage RenderPdfPage(const std::filesystem::path& pdf, int dpi, int page) {
  // With -singlefile, pdftoppm adds only ".ppm" to this stem and no page number, so the name of
  // the picture is known in advance.
  const auto stem = Scratch(".page");
  RunProgram({"pdftoppm", "-r", std::to_string(dpi), "-f", std::to_string(page), "-l", std::to_string(page),
              "-singlefile", pdf.string(), stem.string()});
  const QString file = QString::fromStdString(stem.string() + ".ppm");
  QImage image(file);
  std::filesystem::remove(file.toStdString());
  // One common pixel format lets two rendered pages be compared directly.
  return image.convertToFormat(QImage::Format_RGB32);
}

// Leading and trailing spaces vanish and inner runs shrink to one: "  a   b " becomes "a b". Tabs
// and line breaks are kept.
std::string SquashSpaces(const std::string& text) {
  std::string squashed;
  for (const char c : text) {
    if (c == ' ') {
      if (!squashed.empty() && squashed.back() != ' ') squashed += ' ';
    } else {
      squashed += c;
    }
  }
  while (!squashed.empty() && squashed.back() == ' ') squashed.pop_back();
  return squashed;
}

}  // namespace telso::testing
