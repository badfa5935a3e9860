/*
 * Queries the size and decodes through one QImageReader, then hands the caller sole ownership of
 * the converted bitmap.
 */
#include "qt/cli/QtPicture.h"

#include "core/gif/GifMessages.h"
#include "core/graphics/Exceptions.h"
#include "qt/export/FileSystemPath.h"
#include "qt/export/ScreenCapture.h"

#include <QImage>
#include <QImageReader>

namespace telso::cli {

namespace {
constexpr int kMaxGifSide = gif::kMaxGifDimension;
}  // namespace

std::unique_ptr<graphics::TBitmap> ReadPictureWithQt(const std::string& path) {
  QImageReader reader(exporting::FromFileSystemPath(path));
  // A format that cannot report its size yields an invalid QSize of -1 by -1, which passes this
  // check and reaches read().
  const QSize size = reader.size();
  if (size.width() > kMaxGifSide || size.height() > kMaxGifSide) {
    throw graphics::EInvalidGraphicOperation(gif::kTooLargeMessage);
  }
  const QImage image = reader.read();
  if (image.isNull()) return nullptr;
  return exporting::BitmapFromImage(image);
}

}  // namespace telso::cli
