/*
 * Converts header records and colour entries to and from BMP bytes, field by field at fixed
 * offsets, so struct padding and host byte order play no part. No function here checks a length:
 * the caller provides buffers that are large enough. SerializeBmpHead chains the three
 * serializers, and DibStride gives the row size used to place and measure rows.
 */
#include "core/graphics/Dib.h"

namespace telso::graphics {

void SerializeInfoHeader(const BitmapInfoHeader& h, std::uint8_t* out) {
  WriteLE32(out + 0, h.biSize);
  WriteLE32(out + 4, static_cast<std::uint32_t>(h.biWidth));
  WriteLE32(out + 8, static_cast<std::uint32_t>(h.biHeight));
  WriteLE16(out + 12, h.biPlanes);
  WriteLE16(out + 14, h.biBitCount);
  WriteLE32(out + 16, h.biCompression);
  WriteLE32(out + 20, h.biSizeImage);
  WriteLE32(out + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
  WriteLE32(out + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
  WriteLE32(out + 32, h.biClrUsed);
  WriteLE32(out + 36, h.biClrImportant);
}

// Needs 40 readable bytes and validates nothing. The signed casts bring back negative heights:
// 0xFFFFFFFE becomes -2, two top-down rows.
BitmapInfoHeader ParseInfoHeader(const std::uint8_t* in) {
  BitmapInfoHeader h;
  h.biSize = ReadLE32(in + 0);
  h.biWidth = static_cast<std::int32_t>(ReadLE32(in + 4));
  h.biHeight = static_cast<std::int32_t>(ReadLE32(in + 8));
  h.biPlanes = ReadLE16(in + 12);
  h.biBitCount = ReadLE16(in + 14);
  h.biCompression = ReadLE32(in + 16);
  h.biSizeImage = ReadLE32(in + 20);
  h.biXPelsPerMeter = static_cast<std::int32_t>(ReadLE32(in + 24));
  h.biYPelsPerMeter = static_cast<std::int32_t>(ReadLE32(in + 28));
  h.biClrUsed = ReadLE32(in + 32);
  h.biClrImportant = ReadLE32(in + 36);
  return h;
}

void SerializeFileHeader(std::uint32_t fileSize, std::uint32_t offBits, std::uint8_t* out) {
  WriteLE16(out + 0, kBmpSignature);
  WriteLE32(out + 2, fileSize);
  WriteLE16(out + 6, 0);
  WriteLE16(out + 8, 0);
  WriteLE32(out + 10, offBits);
}

void SerializeColourTable(std::span<const RgbQuad> entries, std::uint8_t* out) {
  for (const RgbQuad& q : entries) {
    out[0] = q.blue;
    out[1] = q.green;
    out[2] = q.red;
    out[3] = q.reserved;
    out += 4;
  }
}

void SerializeBmpHead(std::uint32_t fileSize, std::uint32_t offBits, const BitmapInfoHeader& header,
                      std::span<const RgbQuad> entries, std::uint8_t* out) {
  SerializeFileHeader(fileSize, offBits, out);
  SerializeInfoHeader(header, out + kFileHeaderSize);
  SerializeColourTable(entries, out + kFileHeaderSize + kInfoHeaderSize);
}

// Rounds the bits up to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, 16 bytes. The 64-bit width keeps the product from overflowing for any 32-bit width.
std::size_t DibStride(std::int64_t width, int bitsPerPixel) {
  return static_cast<std::size_t>((width * bitsPerPixel + 31) / 32 * 4);
}

}  // namespace telso::graphics
