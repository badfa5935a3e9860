#include "cli/qt/QtPicture.h"

#include "export/FileSystemPath.h"
#include "export/ScreenCapture.h"
#include "gif/GifMessages.h"
#include "platform/graphics/Exceptions.h"

#include <QImage>
#include <QImageReader>

namespace telso::cli {

namespace {
constexpr int kMaxGifSide = 65535;
}  // namespace

std::unique_ptr<graphics::TBitmap> ReadPictureWithQt(const std::string& path) {
  QImageReader reader(exporting::FromFileSystemPath(path));
  const QSize size = reader.size();
  if (size.width() > kMaxGifSide || size.height() > kMaxGifSide) {
    throw graphics::EInvalidGraphicOperation(gif::kTooLargeMessage);
  }
  const QImage image = reader.read();
  if (image.isNull()) return nullptr;
  return exporting::BitmapFromImage(image);
}

}  // namespace telso::cli
