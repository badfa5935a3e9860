// The LZW coder of GIF table-based image data.
//
// LzwCompressRaster appends to output: one byte LZW minimum code size, the
// codes packed least significant bit first into data sub-blocks (a length
// byte 1..255 and that many bytes; every sub-block but the last holds 255),
// and the zero-length block terminator. Codes start at the minimum code size
// plus one bits and grow to at most 12; the dictionary is reset once code 4094
// has been assigned (the code of the pixel just read and a clear code follow,
// both in the width before the reset).
//
// Input: the stored rows of a 1-, 4- or 8-bit palette image as a BMP keeps
// them (bottom-up, each row padded to 4 bytes, most significant bits first).
// The image is one pixel sequence: strings run on across row ends.
//
// Cost: constant time per pixel whatever the picture. The dictionary is
// keyed on (prefix code, pixel): two-pixel strings in a directly indexed
// table, the first four followers of every longer string in a table indexed
// by its code, the others in an open-addressing table with a multiplicative
// mix, at most a quarter full; strings that repeat one index are kept apart, one
// code per run length, so a run of equal pixels is matched in one step per
// code written rather than one per pixel. A reset touches little: the
// two-pixel table moves to a new generation (it is cleared every 15th time)
// and only the filled slots of the other table are emptied. The tables are
// made once per thread and kept for its next picture (about 2.4 MB, of which
// a picture touches what it uses), and the output stream is given room once
// for the largest code stream the picture can make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/graphics/Dib.h"
#include "core/graphics/Graphic.h"
#include "core/graphics/MemoryStream.h"

namespace telso::gif {

// The dictionary is reset once this code has been assigned, so 4095 is never used.
inline constexpr int kLzwLastCode = 4094;
// Bytes of a full data sub-block.
inline constexpr int kSubBlockBytes = 255;

// Stage, percent and message of a progress notice: starting (0, 0, ""), running
// after every row (1, share of rows done), ending (2, 100, "") or, when an
// exception is passing, (2, 0, its message). At each notice the output holds
// every sub-block completed so far.
using LzwProgress =
    std::function<void(graphics::TProgressStage stage, std::uint8_t percent, const std::string& message)>;

// Whether the coder takes the rows of this header: a positive size at 1, 4
// or 8 bits per pixel.
constexpr bool LzwTakesHeader(const graphics::BitmapInfoHeader& header) {
  return header.biWidth > 0 && header.biHeight > 0 &&
         (header.biBitCount == 1 || header.biBitCount == 4 || header.biBitCount == 8);
}

// Where the code stream goes while it is made, for a caller that takes it
// away meanwhile (a file written as the coder runs). Told before the progress
// notice of the same moment: Started once the output holds the minimum code
// size, Completed after every row with every sub-block completed so far in
// the output, and Ended once when the coder stops after Started, whether its
// codes are complete or an exception is passing (that of a progress notice
// included), before it returns or throws. From Ended on the sink reads
// nothing of the output; what Started or Completed throws passes on as the
// coder's own error.
class LzwCodeSink {
 public:
  virtual void Started(const graphics::TMemoryStream& output) = 0;
  virtual void Completed(const graphics::TMemoryStream& output) = 0;
  virtual void Ended() noexcept = 0;

 protected:
  LzwCodeSink() = default;
  ~LzwCodeSink() = default;
  LzwCodeSink(const LzwCodeSink&) = default;
  LzwCodeSink& operator=(const LzwCodeSink&) = default;
};

// Throws EInvalidGraphicOperation "Ошибка кодировки данных в формат GIF" when
// the header is not a positive size at 1, 4 or 8 bits or pixels is shorter
// than its rows; whatever the progress target, the sink or the output throws
// passes on (after the ending notice).
void LzwCompressRaster(graphics::TMemoryStream& output, const graphics::BitmapInfoHeader& header,
                       std::span<const std::uint8_t> pixels, bool interlaced, const LzwProgress& progress,
                       LzwCodeSink* sink = nullptr);

// The next row in GIF interlaced order (0, 8, 16, ..., 4, 12, ..., 2, 6, ...,
// 1, 3, ...); pass (0..3) is held by the caller and starts at 0. A result not
// below height ends the order.
int NextInterlacedRow(int row, int height, int& pass);

// The fewest pixels between two resets of the dictionary: every code it
// assigns (from the one after the end code up to kLzwLastCode, fewest at
// 8 bits: 258 to 4094) is assigned at a pixel of its own.
inline constexpr auto kLzwFewestPixelsPerReset = static_cast<std::size_t>(kLzwLastCode - 257);

// The most bytes the codes written while the coder takes this many pixels
// take, wherever in the picture the pixels lie: at most one code at each
// pixel and two more at each reset among them (the pixel's own code and a
// clear code; at most one reset every kLzwFewestPixelsPerReset pixels, and
// one where they begin), 12 bits each, and one byte for the bits already
// pending before them.
constexpr std::size_t LzwLargestCodeBytes(std::size_t pixels) {
  const std::size_t codes = pixels + 2 * (pixels / kLzwFewestPixelsPerReset + 1);
  return (codes * 12 + 7) / 8 + 1;
}

// The most bytes LzwCompressRaster appends for a picture of this many
// pixels: the codes of its pixels and the first clear code and the end code
// (3 bytes), in sub-blocks (a length byte for every 255 bytes or part of
// them), with the size byte and the terminator.
constexpr std::size_t LzwLargestOutput(std::size_t pixels) {
  const std::size_t bytes = LzwLargestCodeBytes(pixels) + 3;
  return bytes + bytes / kSubBlockBytes + 1 + 2;
}

namespace detail {
// While set, the coder runs as on a processor without the instructions it
// otherwise uses where there are (tests of that copy of it); the bytes are
// the same either way.
void UsePortableCoderForTesting(bool portable);
}  // namespace detail

}  // namespace telso::gif
