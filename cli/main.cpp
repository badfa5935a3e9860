// telso-oc-cli: the analyser's core without a window. Commands that draw with
// Qt, the list of all commands, and pictures that are not BMP files are
// handed over to telso-oc-cli-qt beside it (see QtPart.h).
#include "cli/Command.h"
#include "cli/PictureFile.h"
#include "cli/QtPart.h"

#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  using namespace telso::cli;
  const std::string_view name = argc < 2 ? std::string_view() : argv[1];
  const bool listing = argc < 2 || name == "--help" || name == "-h" || name == "help";
  if (listing || FindCommand(name) == nullptr) {
    const int status = HandOverToQtPart(argv);
    if (status != kQtPartMissing) return status;
  }
  SetForeignPictureReader([argv](const std::string&) -> std::unique_ptr<telso::graphics::TBitmap> {
    const int status = HandOverToQtPart(argv);
    if (status != kQtPartMissing) std::exit(status);
    return nullptr;
  });
  return RunCommandLine(argc, argv);
}
