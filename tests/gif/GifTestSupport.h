// Helpers of the GIF tests: palette pictures from index tables, and an
// independent reading of LZW image data that reports each code with its width.
#pragma once

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/graphics/Dib.h"
#include "core/graphics/MemoryStream.h"

namespace telso::gif::testing {

// Takes bytes separated by white space, so "47 49" gives 0x47 and 0x49. A token that does not
// start as a hexadecimal number makes std::stoul throw.
inline std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::istringstream in(text);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
  return out;
}

// Stored rows (bottom-up, padded) of a picture given top row first.
inline std::vector<std::uint8_t> StoredRows(int width, int height, int bits,
                                            const std::vector<int>& topDown) {
  // The stride is padded to a multiple of four bytes: a row of 5 pixels at 4 bits fills 3 bytes
  // and takes 4.
  const std::size_t stride = graphics::DibStride(width, bits);
  std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    // Picture row 0 goes to the last stored row.
    std::uint8_t* row = rows.data() + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const int v = topDown[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x)];
      // The leftmost pixel takes the highest bits: at 4 bits x = 0 is the upper half of its byte,
      // at 1 bit x = 3 sets 1 << 4. The values are ORed in, which needs rows that start as zero
      // and values that fit the depth. At other depths the rows stay zero.
      if (bits == 8) row[x] = static_cast<std::uint8_t>(v);
      if (bits == 4) row[x / 2] = static_cast<std::uint8_t>(row[x / 2] | (x % 2 ? v : v << 4));
      if (bits == 1) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (v << (7 - x % 8)));
    }
  }
  return rows;
}

// The positive height means bottom-up rows, which is how StoredRows lays them out.
inline graphics::BitmapInfoHeader Header(int width, int height, int bits) {
  graphics::BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biBitCount = static_cast<std::uint16_t>(bits);
  return h;
}

// A BMP file image as the colour reduction hands it over.
inline graphics::TMemoryStream DibImage(int width, int height, int bits, const std::vector<int>& topDown,
                                        const std::vector<graphics::RgbQuad>& palette) {
  const std::vector<std::uint8_t> rows = StoredRows(width, height, bits, topDown);
  // The table has its full size for the depth, even if the palette given is shorter. At 8 bits
  // that is 256 entries, so the pixels start at 54 + 1024 = 1078.
  const std::size_t tableEntries = bits <= 8 ? (std::size_t{1} << bits) : 0;
  const std::size_t offBits = 54 + 4 * tableEntries;
  std::vector<std::uint8_t> bytes(offBits, 0);
  graphics::SerializeFileHeader(static_cast<std::uint32_t>(offBits + rows.size()),
                                static_cast<std::uint32_t>(offBits), bytes.data());
  graphics::BitmapInfoHeader h = Header(width, height, bits);
  h.biSizeImage = static_cast<std::uint32_t>(rows.size());
  graphics::SerializeInfoHeader(h, bytes.data() + 14);
  // Surplus palette entries are dropped and missing ones stay black. The fourth byte of each entry
  // remains zero.
  for (std::size_t i = 0; i < palette.size() && i < tableEntries; ++i) {
    bytes[54 + 4 * i] = palette[i].blue;
    bytes[55 + 4 * i] = palette[i].green;
    bytes[56 + 4 * i] = palette[i].red;
  }
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  graphics::TMemoryStream stream;
  stream.Write(bytes);
  // Writing leaves the position at the end, so it is set back for a reader to start at the file
  // header.
  stream.SetPosition(0);
  return stream;
}

// codes, widths and pixelsBeforeCode have one entry per code and are read side by side, so a test
// can tell where in the picture a clear came or a width changed.
struct DecodedCodes {
  int minimumCodeSize = 0;
  std::vector<int> subBlockSizes;
  std::vector<int> codes;                     // every code in order, clear and end included
  std::vector<int> widths;                    // width each code was read in
  std::vector<int> pixels;                    // the decoded pixel sequence
  std::vector<std::size_t> pixelsBeforeCode;  // pixels decoded before each code
};

// Reads table-based image data the way a GIF decoder does.
inline DecodedCodes DecodeImageData(const std::vector<std::uint8_t>& data) {
  DecodedCodes out;
  if (data.empty()) throw std::runtime_error("no data");
  out.minimumCodeSize = data[0];
  std::vector<std::uint8_t> bytes;
  std::size_t at = 1;
  // Joins the sub-blocks first, because codes run across their borders. A length of 0 ends the
  // data, and anything after it is an error.
  while (true) {
    if (at >= data.size()) throw std::runtime_error("missing terminator");
    const int n = data[at++];
    if (n == 0) break;
    out.subBlockSizes.push_back(n);
    if (at + static_cast<std::size_t>(n) > data.size()) throw std::runtime_error("short sub-block");
    bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at) + n);
    at += static_cast<std::size_t>(n);
  }
  if (at != data.size()) throw std::runtime_error("bytes after terminator");
  // With a minimum code size of 8, clear is 256, end is 257, the first free code is 258 and codes
  // start 9 bits wide.
  const int clear = 1 << out.minimumCodeSize;
  const int end = clear + 1;
  int width = out.minimumCodeSize + 1;
  int next = end + 1;
  int previous = -1;
  std::vector<std::vector<int>> table(4096);
  // Old strings above the end code are left in the table. They cannot be used, since a code must
  // be below next, and each entry is overwritten before next passes it.
  auto resetTable = [&] {
    for (int i = 0; i < clear; ++i) table[static_cast<std::size_t>(i)] = {i};
    width = out.minimumCodeSize + 1;
    next = end + 1;
    previous = -1;
  };
  resetTable();
  std::size_t bit = 0;
  while (true) {
    if (bit + static_cast<std::size_t>(width) > bytes.size() * 8) throw std::runtime_error("no end code");
    int code = 0;
    // Bits are taken from the lowest upwards: a 9-bit 256 is stored as 00 and a 1 in the lowest
    // bit of the next byte.
    for (int i = 0; i < width; ++i, ++bit)
      if (bytes[bit / 8] & (1 << (bit % 8))) code |= 1 << i;
    out.codes.push_back(code);
    // Recorded before the table grows, so it is the width this code was really read in.
    out.widths.push_back(width);
    out.pixelsBeforeCode.push_back(out.pixels.size());
    if (code == clear) {
      resetTable();
      continue;
    }
    if (code == end) break;
    std::vector<int> string;
    if (code < next && !table[static_cast<std::size_t>(code)].empty()) {
      string = table[static_cast<std::size_t>(code)];
    } else if (code == next && previous >= 0) {
      // The code may name the entry that is only now being made. Its string is then the previous
      // one plus its own first pixel: for pixels 7 7 7 the codes are 7 and 258, and 258 means 7 7.
      string = table[static_cast<std::size_t>(previous)];
      string.push_back(string.front());
    } else {
      throw std::runtime_error("bad code");
    }
    // The first code after a clear has no predecessor and adds nothing. A full table stays as it
    // is until the next clear.
    if (previous >= 0 && next < 4096) {
      auto entry = table[static_cast<std::size_t>(previous)];
      entry.push_back(string.front());
      table[static_cast<std::size_t>(next++)] = entry;
      // When next reaches 512, the following code is read in 10 bits. The width stops at 12, even
      // with the table full.
      if (next == (1 << width) && width < 12) ++width;
    }
    out.pixels.insert(out.pixels.end(), string.begin(), string.end());
    previous = code;
  }
  // After the end code only the unused bits of its last byte may remain.
  if ((bit + 7) / 8 != bytes.size()) throw std::runtime_error("bytes after the end code");
  return out;
}

}  // namespace telso::gif::testing
