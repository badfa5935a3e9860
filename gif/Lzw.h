// The LZW coder of GIF table-based image data.
//
// LzwCompressRaster appends to output: one byte LZW minimum code size, the
// codes packed least significant bit first into data sub-blocks (a length
// byte 1..255 and that many bytes; every sub-block but the last holds 255),
// and the zero-length block terminator. Codes start at the minimum code size
// plus one bits and grow to at most 12; the dictionary is reset once code 4094
// has been assigned.
//
// Input: the stored rows of a 1-, 4- or 8-bit palette image as a BMP keeps
// them (bottom-up, each row padded to 4 bytes, most significant bits first).
// Nothing is allocated per pixel, string or entry: the slot table and the
// entry pool are allocated once per call.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/graphics/Dib.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/MemoryStream.h"

namespace telso::gif {

// Slots of the dictionary's hash table; searched by linear probing.
inline constexpr int kLzwSlotCount = 17777;
// One entry per code; 12-bit codes.
inline constexpr int kLzwEntryCount = 4096;
// The dictionary is reset once this code has been assigned, so 4095 is never used.
inline constexpr int kLzwLastCode = 4094;
// Bytes of a full data sub-block.
inline constexpr int kSubBlockBytes = 255;
// Packer buffer: one sub-block plus room for the bits that spill past it.
inline constexpr int kPackerBufferBytes = 260;

struct LzwEntry {
  std::uint16_t prefixCode;  // code of the string without its last pixel
  std::uint16_t code;        // code of the whole string (its pool position)
  std::uint8_t suffix;       // last pixel of the string
};

struct LzwCodePacker {
  int bitCount = 0;   // bits pending in buffer, 0..2039 between calls
  int codeWidth = 0;  // width of the next code written
  std::uint8_t buffer[kPackerBufferBytes] = {};
};

// Stage, percent and message of a progress notice: starting (0, 0, ""), running
// after every row (1, share of rows done), ending (2, 100, "") or, when an
// exception is passing, (2, 0, its message).
using LzwProgress = std::function<void(graphics::TProgressStage stage, std::uint8_t percent, const std::string& message)>;

// Throws EInvalidGraphicOperation "Ошибка кодировки данных в формат GIF" when
// the header is not a positive size at 1, 4 or 8 bits or pixels is shorter
// than its rows; whatever the progress target or the output throws passes on
// (after the ending notice).
void LzwCompressRaster(graphics::TMemoryStream& output, const graphics::BitmapInfoHeader& header,
                       std::span<const std::uint8_t> pixels, bool interlaced, const LzwProgress& progress);

void PutCode(graphics::TMemoryStream& output, int code, LzwCodePacker& packer);
void FinishCodes(graphics::TMemoryStream& output, LzwCodePacker& packer);

// Hash of a one-pixel string.
inline std::int32_t StringHashSeed(int pixel) { return 301 * pixel + 903; }

// The next row in GIF interlaced order (0, 8, 16, ..., 4, 12, ..., 2, 6, ...,
// 1, 3, ...); pass (0..3) is held by the caller and starts at 0. A result not
// below height ends the order.
int NextInterlacedRow(int row, int height, int& pass);

}  // namespace telso::gif
