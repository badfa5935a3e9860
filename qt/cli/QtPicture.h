// Pictures that are not BMP files, read by Qt's image readers as 32-bit
// device bitmaps, as the chart snapshot is. A picture wider or higher than
// a GIF can hold is refused before it is decoded (the GIF encoder's
// message); null when Qt cannot read the file.
#pragma once

#include "core/graphics/Bitmap.h"

#include <memory>
#include <string>

namespace telso::cli {

std::unique_ptr<graphics::TBitmap> ReadPictureWithQt(const std::string& path);

}  // namespace telso::cli
