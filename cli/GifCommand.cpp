// telso-oc-cli gif: a picture file as a GIF file, written the way Save > Chart
// writes the chart snapshot: the picture becomes a bitmap, is assigned to a
// fresh TGIFImage (one frame) and saved.
//
// BMP files (1, 4, 8, 24, 32 bits) are read by our own bitmap and keep their
// pixel format, so 1-, 4- and 8-bit pictures keep their palette and are not
// reduced; any other picture Qt can read becomes a 32-bit device bitmap.
#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "cli/Command.h"
#include "gif/ColourReduction.h"
#include "gif/GIFImage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Exceptions.h"

namespace telso::cli {
namespace {

struct GifOptions {
  std::string method = "frequent";
  std::string input;
  std::string output;
};

GifOptions ParseGifOptions(const Arguments& args) {
  GifOptions options;
  bool haveInput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--method") {
      options.method = value();
    } else if (arg == "-o") {
      options.output = value();
    } else if (arg.starts_with("-") && arg.size() > 1) {
      throw UsageError("unknown option " + arg);
    } else if (!haveInput) {
      options.input = arg;
      haveInput = true;
    } else {
      throw UsageError("only one IN may be given");
    }
  }
  if (!haveInput) throw UsageError("IN is missing");
  if (options.output.empty()) throw UsageError("-o OUT.gif is missing");
  return options;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file " + std::filesystem::absolute(path).string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<graphics::TBitmap> ReadPicture(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  auto bitmap = std::make_unique<graphics::TBitmap>();
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    graphics::TMemoryStream stream;
    stream.Write(bytes);
    stream.SetPosition(0);
    bitmap->LoadFromStream(stream);
    return bitmap;
  }
  const QImage image = QImage::fromData(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<qsizetype>(bytes.size())))
                           .convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) throw graphics::EInvalidGraphic(graphics::kInvalidBitmapMessage);
  bitmap->SetSize(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::uint8_t* to = bitmap->ScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      to[4 * x] = static_cast<std::uint8_t>(qBlue(from[x]));
      to[4 * x + 1] = static_cast<std::uint8_t>(qGreen(from[x]));
      to[4 * x + 2] = static_cast<std::uint8_t>(qRed(from[x]));
      to[4 * x + 3] = 0;
    }
  }
  return bitmap;
}

int RunGif(const Arguments& args) {
  const GifOptions options = ParseGifOptions(args);
  static const std::map<std::string, gif::TReductionMethod> kMethods = {
      {"frequent", gif::rmFrequentColours}, {"grey", gif::rmGreyLevels},
      {"boxsplit", gif::rmBoxSplit},        {"fixed7x8x4", gif::rmFixed7x8x4},
      {"fixed6x6x6", gif::rmFixed6x6x6},    {"pattern", gif::rmChannelPattern}};
  const auto method = kMethods.find(options.method);
  if (method == kMethods.end()) throw UsageError("unknown method " + options.method);

  gif::SetNotImplementedNotice([] { std::cerr << "Функция не реализована\n"; });
  const gif::TReductionMethod saved = gif::StandardReduction;
  try {
    auto bitmap = ReadPicture(options.input);
    gif::TGIFImage image;
    image.Assign(bitmap.get());
    if (method->second == gif::rmGreyLevels) {
      if (image.FrameCount() > 0) image.FrameAt(0)->GrayFlag = true;
    } else {
      gif::StandardReduction = method->second;
    }
    image.SaveToFile(options.output);
  } catch (const graphics::EAbort&) {
    gif::StandardReduction = saved;
    return 1;  // the notice has been given
  } catch (...) {
    gif::StandardReduction = saved;
    throw;
  }
  gif::StandardReduction = saved;
  return 0;
}

const CommandRegistrar registrar("gif", "gif [--method frequent|grey|boxsplit|fixed7x8x4|fixed6x6x6|pattern] IN -o OUT.gif",
                                 RunGif);

}  // namespace
}  // namespace telso::cli
