// telso-oc-cli gif: a picture file as a GIF file, written the way Save > Chart
// writes the chart snapshot: the picture becomes a bitmap, is assigned to a
// fresh TGIFImage (one frame) and saved. 1-, 4- and 8-bit BMP files keep
// their palette and are not reduced; the method decides how other pictures
// are reduced ("grey" marks the frame grey, the others are set as the
// standard reduction for this run). A 24- or 32-bit BMP file is reduced by
// that method where it was read (see PictureFile.h), which is the reduction
// the frame would make of it.
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/OutputFiles.h"
#include "cli/PictureFile.h"
#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Utf8Path.h"

#include <exception>
#include <string>

namespace telso::cli {
namespace {

// Puts the standard reduction back however the run ends.
class StandardReductionScope {
 public:
  StandardReductionScope() : saved_(gif::StandardReduction) {}
  ~StandardReductionScope() { gif::StandardReduction = saved_; }
  StandardReductionScope(const StandardReductionScope&) = delete;
  StandardReductionScope& operator=(const StandardReductionScope&) = delete;

 private:
  gif::TReductionMethod saved_;
};

int RunGif(const Arguments& args) {
  const CommandLine line(args, {"--method", "--output"}, {}, {{"-o", "--output"}});
  const gif::TReductionMethod method = ParseReductionMethod(line.Value("--method").value_or("frequent"));
  const std::string& input = line.SingleOperand("IN");
  const std::string output = line.Required("--output", "-o OUT.gif");

  UseTerminalNotImplementedNotice();
  const StandardReductionScope scope;
  try {
    RefuseToReplaceInput(text::PathFromUtf8(output), text::PathFromUtf8(input));
    auto bitmap = ReadPictureForGif(input, method);
    gif::TGIFImage image;
    image.Assign(bitmap.get());
    // The coder's last notice comes once it has read every row, before the
    // file is named.
    image.OnProgress = [](graphics::TGraphic&, graphics::TProgressStage stage, std::uint8_t, bool,
                          const graphics::TRect&, const std::string& message) {
      if (stage == graphics::psEnding && message.empty()) CheckPictureFileRead();
    };
    if (method == gif::rmGreyLevels) {
      if (image.FrameCount() > 0) image.FrameAt(0)->GrayFlag = true;
    } else {
      gif::StandardReduction = method;
    }
    image.SaveToFile(text::PathFromUtf8(output));
  } catch (const graphics::EAbort&) {
    return 1;  // the notice has been given
  } catch (const std::exception& e) {
    return ReportException(e);
  }
  return 0;
}

const CommandRegistrar kGif("gif", "gif [--method " + std::string(kMethodNames) + "] IN -o OUT.gif", RunGif);

}  // namespace
}  // namespace telso::cli
