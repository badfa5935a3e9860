#include "win/SnapshotGif.h"

#include "core/gif/GIFImage.h"
#include "core/graphics/Bitmap.h"

namespace telso::win {

std::vector<std::uint8_t> SnapshotGifBytes(const graphics::TBitmap& snapshot) {
  // A bitmap of our own that shares the snapshot's pixels: Assign only reads it.
  graphics::TBitmap frameSource;
  frameSource.Assign(const_cast<graphics::TBitmap*>(&snapshot));
  gif::TGIFImage image;
  image.Assign(&frameSource);
  return image.GifBytes(false);
}

}  // namespace telso::win
