#include "cli/PictureFile.h"

#include "cli/Command.h"
#include "export/ScreenCapture.h"
#include "platform/graphics/Exceptions.h"
#include "platform/graphics/MemoryStream.h"

#include <QByteArray>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

namespace telso::cli {

namespace {

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot open file " + std::filesystem::absolute(path).string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::unique_ptr<graphics::TBitmap> ReadPicture(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    auto bitmap = std::make_unique<graphics::TBitmap>();
    graphics::TMemoryStream stream;
    stream.Write(bytes);
    stream.SetPosition(0);
    bitmap->LoadFromStream(stream);
    return bitmap;
  }
  const QImage image = QImage::fromData(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<qsizetype>(bytes.size())));
  if (image.isNull()) throw graphics::EInvalidGraphic(graphics::kInvalidBitmapMessage);
  return exporting::BitmapFromImage(image);
}

gif::TReductionMethod ParseReductionMethod(const std::string& name) {
  static const std::map<std::string, gif::TReductionMethod, std::less<>> kMethods = {
      {"frequent", gif::rmFrequentColours}, {"grey", gif::rmGreyLevels},
      {"boxsplit", gif::rmBoxSplit},        {"fixed7x8x4", gif::rmFixed7x8x4},
      {"fixed6x6x6", gif::rmFixed6x6x6},    {"pattern", gif::rmChannelPattern}};
  const auto found = kMethods.find(name);
  if (found == kMethods.end()) throw UsageError("unknown method " + name);
  return found->second;
}

void UseTerminalNotImplementedNotice() {
  gif::SetNotImplementedNotice([] { std::cerr << "Функция не реализована\n"; });
}

}  // namespace telso::cli
