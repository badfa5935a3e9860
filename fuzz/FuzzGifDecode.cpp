/*
 * Decodes a GIF held in memory with giflib and returns either the first frame's pixels or a short
 * error text. DGifOpen is given ReadBytes as its source, and the position in the input is kept in
 * the Reader on DecodeFirstFrame's stack, which therefore has to outlive the file handle. Each
 * return after a successful open closes the handle first.
 */
#include "FuzzGifDecode.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace telso::fuzzing {
namespace {

struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

int ReadBytes(GifFileType* file, GifByteType* out, int count) {
  auto* reader = static_cast<Reader*>(file->UserData);
  // Clamping makes a read at the end short instead of overrunning: with 10 bytes left and 256
  // asked for, 10 are returned, then 0. As at never passes the size, the subtraction cannot wrap.
  const std::size_t n = std::min(static_cast<std::size_t>(count), reader->bytes.size() - reader->at);
  std::memcpy(out, reader->bytes.data() + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

}  // namespace

DecodedGif DecodeFirstFrame(std::span<const std::uint8_t> bytes) {
  DecodedGif decoded;
  Reader reader{bytes};
  int error = 0;
  GifFileType* file = DGifOpen(&reader, ReadBytes, &error);
  if (file == nullptr) {
    decoded.error = "DGifOpen failed";
    return decoded;
  }
  if (DGifSlurp(file) != GIF_OK || file->ImageCount < 1) {
    decoded.error = "DGifSlurp failed";
    DGifCloseFile(file, &error);
    return decoded;
  }
  decoded.frames = file->ImageCount;
  const SavedImage& image = file->SavedImages[0];
  decoded.width = image.ImageDesc.Width;
  decoded.height = image.ImageDesc.Height;
  // A frame's own table takes precedence over the one shared by the whole GIF.
  const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : file->SColorMap;
  if (map == nullptr) {
    decoded.error = "a frame without any colour table";
  } else {
    const std::size_t count =
        static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height);
    for (std::size_t i = 0; i < count; ++i) {
      const int index = image.RasterBits[i];
      // Pixels pushed before a bad index stay in the result, so callers must test error before
      // using them.
      if (index >= map->ColorCount) {
        decoded.error = "an index beyond the colour table";
        break;
      }
      const GifColorType c = map->Colors[index];
      decoded.pixels.push_back(static_cast<std::uint32_t>(c.Red | (c.Green << 8) | (c.Blue << 16)));
    }
  }
  DGifCloseFile(file, &error);
  return decoded;
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

}  // namespace telso::fuzzing
