// telso-oc-cli: the analyser's core without a window. Commands that draw with
// Qt, the list of all commands, and pictures that are not BMP files are
// handed over to telso-oc-cli-qt beside it (see QtPart.h).
#include "cli/Command.h"
#include "cli/PictureFile.h"
#include "cli/ProcessSignals.h"
#include "cli/QtCommands.h"
#include "cli/QtPart.h"
#include "core/text/Utf8Path.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // The report's bytes go out as they are, without a CR put before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  telso::cli::IgnoreWriteSignals();
  telso::text::Utf8Arguments utf8(argc, argv);
  argc = utf8.argc();
  argv = utf8.argv();
  using namespace telso::cli;
  const std::string_view name = argc < 2 ? std::string_view() : argv[1];
  const bool listing = argc < 2 || name == "--help" || name == "-h" || name == "help";
  if (listing || FindCommand(name) == nullptr) {
    int startError = 0;
    const int status = HandOverToQtPart(argv, &startError);
    if (status != kQtPartMissing) return status;
    if (IsQtCommand(name)) return ReportQtPartMissing(name, startError);
  }
  SetForeignPictureReader([argv](const std::string&) -> std::unique_ptr<telso::graphics::TBitmap> {
    const int status = HandOverToQtPart(argv);
    if (status != kQtPartMissing) std::exit(status);
    return nullptr;
  });
  const int status = RunCommandLine(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
  return status;  // the leak check runs at a normal exit
#else
  // The command's files are complete and closed; what a normal exit would
  // add is the release of memory and of static objects, which the system
  // does at once for the whole process.
  std::fflush(nullptr);
  std::_Exit(status);
#endif
}
