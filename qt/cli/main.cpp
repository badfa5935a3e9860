// telso-oc-cli-qt: every command of telso-oc-cli, with those that draw with
// Qt, and pictures read by Qt's image readers. telso-oc-cli hands such runs
// over to it; it can be run under its own name as well.
#include "cli/Command.h"
#include "cli/PictureFile.h"
#include "cli/ProcessSignals.h"
#include "qt/cli/QtPicture.h"

int main(int argc, char** argv) {
  telso::cli::IgnoreWriteSignals();
  telso::cli::SetForeignPictureReader(telso::cli::ReadPictureWithQt);
  return telso::cli::RunCommandLine(argc, argv);
}
