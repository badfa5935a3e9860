// telso-oc-cli reduce: the BMP file image that the colour reduction hands the
// GIF encoder, ReduceBitmapColours(bitmap, 8 bits, method), written unchanged.
//
// BMP files (1, 4, 8, 24, 32 bits) are read by our own bitmap and keep their
// pixel format (so an 8-bit one comes back as its own serialisation, unless
// the method is grey); any other picture Qt can read becomes a 32-bit device
// bitmap, as the chart snapshot is.
#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/Command.h"
#include "gif/ColourReduction.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Exceptions.h"
#include "platform/graphics/MemoryStream.h"
#include "platform/text/ErrorText.h"

namespace telso::cli {
namespace {

struct ReduceOptions {
  gif::TReductionMethod method = gif::rmFrequentColours;
  std::string input;
  std::string output;
};

ReduceOptions ParseReduceOptions(const Arguments& args) {
  static const std::map<std::string, gif::TReductionMethod> kMethods = {
      {"frequent", gif::rmFrequentColours}, {"grey", gif::rmGreyLevels},
      {"boxsplit", gif::rmBoxSplit},        {"fixed7x8x4", gif::rmFixed7x8x4},
      {"fixed6x6x6", gif::rmFixed6x6x6},    {"pattern", gif::rmChannelPattern}};
  ReduceOptions options;
  bool haveInput = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--method") {
      const std::string& name = value();
      const auto found = kMethods.find(name);
      if (found == kMethods.end()) throw UsageError("unknown method " + name);
      options.method = found->second;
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
  if (options.output.empty()) throw UsageError("-o OUT.bmp is missing");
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
    for (int x = 0; x < image.width(); ++x) {
      bitmap->SetPixel(x, y, graphics::RGB(static_cast<std::uint8_t>(qRed(from[x])),
                                           static_cast<std::uint8_t>(qGreen(from[x])),
                                           static_cast<std::uint8_t>(qBlue(from[x]))));
    }
  }
  return bitmap;
}

// The file is created only once its content is complete, beside its final
// name, so a failure never leaves a partial file.
void WriteWholeFile(const std::string& path, const graphics::TMemoryStream& stream) {
  const std::filesystem::path target = std::filesystem::absolute(path);
  std::filesystem::path temporary = target;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(graphics::CreateFileErrorMessage(target.string()));
    out.write(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::streamsize>(stream.Size()));
    out.close();
    if (!out) {
      std::filesystem::remove(temporary);
      throw std::runtime_error("Stream write error");
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary);
    throw std::runtime_error(graphics::CreateFileErrorMessage(target.string()));
  }
}

int RunReduce(const Arguments& args) {
  const ReduceOptions options = ParseReduceOptions(args);
  gif::SetNotImplementedNotice([] { std::cerr << "Функция не реализована\n"; });
  try {
    auto bitmap = ReadPicture(options.input);
    auto stream = gif::ReduceBitmapColours(*bitmap, graphics::pf8bit, options.method);
    WriteWholeFile(options.output, *stream);
  } catch (const graphics::EAbort&) {
    return 1;  // the notice has been given
  } catch (const std::exception& e) {
    std::cerr << text::ErrorReportText(e.what()) << "\n";
    return 1;
  }
  return 0;
}

const CommandRegistrar kReduce("reduce",
                               "reduce [--method frequent|grey|boxsplit|fixed7x8x4|fixed6x6x6|pattern] IN -o OUT.bmp",
                               RunReduce);

}  // namespace
}  // namespace telso::cli
