// Device-independent bitmap records in the Win32 layout, and little-endian
// helpers to put them into and take them out of BMP file images.
//
// BMP file image: 14-byte file header ("BM", bfSize, two reserved words,
// bfOffBits), 40-byte BitmapInfoHeader, colour table of RgbQuad (blue, green,
// red, reserved) for 1, 4 and 8 bits, then the pixel rows, each padded to a
// multiple of 4 bytes; a positive biHeight means the first stored row is the
// bottom row of the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace telso::graphics {

inline constexpr int kFileHeaderSize = 14;
inline constexpr int kInfoHeaderSize = 40;
// "BM" as read little-endian at offset 0.
inline constexpr std::uint16_t kBmpSignature = 0x4D42;
// biCompression values.
inline constexpr std::uint32_t kBiRgb = 0;        // uncompressed
inline constexpr std::uint32_t kBiBitfields = 3;  // 16/32 bits with three channel masks
// Sizes the object query reports, as on the original 32-bit platform.
inline constexpr int kBitmapRecordSize = 24;
inline constexpr int kDibSectionRecordSize = 84;

struct BitmapInfoHeader {
  std::uint32_t biSize = kInfoHeaderSize;
  std::int32_t biWidth = 0;
  std::int32_t biHeight = 0;  // > 0: bottom-up rows; < 0: top-down rows
  std::uint16_t biPlanes = 1;
  std::uint16_t biBitCount = 0;
  std::uint32_t biCompression = kBiRgb;
  std::uint32_t biSizeImage = 0;
  std::int32_t biXPelsPerMeter = 0;
  std::int32_t biYPelsPerMeter = 0;
  std::uint32_t biClrUsed = 0;
  std::uint32_t biClrImportant = 0;
};

struct RgbQuad {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  std::uint8_t reserved = 0;
  friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

struct BitmapRecord {
  std::int32_t bmType = 0;
  std::int32_t bmWidth = 0;
  std::int32_t bmHeight = 0;
  std::int32_t bmWidthBytes = 0;
  std::uint16_t bmPlanes = 0;
  std::uint16_t bmBitsPixel = 0;
  const void* bmBits = nullptr;  // first stored row of a section; null for a device bitmap
};

struct DibSectionRecord {
  BitmapRecord dsBm;
  BitmapInfoHeader dsBmih;
  std::uint32_t dsBitfields[3] = {0, 0, 0};
  const void* dshSection = nullptr;
  std::uint32_t dsOffset = 0;
};

// Little-endian access to a byte buffer.
inline std::uint16_t ReadLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadLE32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void WriteLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteLE32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The 40 bytes of an info header.
void SerializeInfoHeader(const BitmapInfoHeader& header, std::uint8_t* out);
BitmapInfoHeader ParseInfoHeader(const std::uint8_t* in);
// The 14-byte file header: "BM", fileSize, 0, 0, offBits.
void SerializeFileHeader(std::uint32_t fileSize, std::uint32_t offBits, std::uint8_t* out);

// Colour table entries as a BMP file image holds them, 4 bytes each.
void SerializeColourTable(std::span<const RgbQuad> entries, std::uint8_t* out);
// The head of a BMP file image of fileSize bytes whose rows start at offBits:
// file header, info header and, right after it, the colour table entries.
void SerializeBmpHead(std::uint32_t fileSize, std::uint32_t offBits, const BitmapInfoHeader& header,
                      std::span<const RgbQuad> entries, std::uint8_t* out);

// Bytes of one stored row: ((width * bits + 31) / 32) * 4.
std::size_t DibStride(std::int64_t width, int bitsPerPixel);

}  // namespace telso::graphics
