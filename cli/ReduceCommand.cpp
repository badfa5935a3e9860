// telso-oc-cli reduce: the BMP file image that the colour reduction hands the
// GIF encoder, ReduceBitmapColours(bitmap, 8 bits, method), written unchanged.
// An 8-bit BMP file comes back as its own serialisation unless the method is
// grey; any picture that is not a BMP file is reduced from a 32-bit device
// bitmap, as the chart snapshot is.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/OutputFiles.h"
#include "cli/PictureFile.h"
#include "core/gif/ColourReduction.h"
#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Utf8Path.h"

#include <exception>
#include <span>
#include <string>

namespace telso::cli {
namespace {

int RunReduce(const Arguments& args) {
  const CommandLine line(args, {"--method", "--output"}, {}, {{"-o", "--output"}});
  const gif::TReductionMethod method = ParseReductionMethod(line.Value("--method").value_or("frequent"));
  const std::string& input = line.SingleOperand("IN");
  const std::string output = line.Required("--output", "-o OUT.bmp");

  UseTerminalNotImplementedNotice();
  try {
    RefuseToReplaceInput(text::PathFromUtf8(output), text::PathFromUtf8(input));
    graphics::WriteFileAtomically(text::PathFromUtf8(output), ReducePictureFile(input, method));
  } catch (const graphics::EAbort&) {
    return 1;  // the notice has been given
  } catch (const std::exception& e) {
    return ReportException(e);
  }
  return 0;
}

const CommandRegistrar kReduce("reduce", "reduce [--method " + std::string(kMethodNames) + "] IN -o OUT.bmp",
                               RunReduce);

}  // namespace
}  // namespace telso::cli
