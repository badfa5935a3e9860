#include "gif/Lzw.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "gif/GifMessages.h"

namespace telso::gif {

namespace {

// Marks an empty slot of the dictionary.
constexpr std::uint16_t kEmptySlot = 0xFFFF;

struct CodeParameters {
  int minimumCodeSize;
  int initialWidth;
  int clearCode;
  int endCode;
};

CodeParameters ParametersFor(int bitsPerPixel) {
  // The minimum code size is never below 2, so 1-bit images start at 3 bits.
  const int initialWidth = bitsPerPixel == 1 ? 3 : bitsPerPixel + 1;
  const int minimum = initialWidth - 1;
  return CodeParameters{minimum, initialWidth, 1 << minimum, (1 << minimum) + 1};
}

int PixelAt(const std::uint8_t* row, int x, int bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

std::string MessageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

}  // namespace

void PutCode(graphics::TMemoryStream& output, int code, LzwCodePacker& packer) {
  const std::uint32_t v = static_cast<std::uint32_t>(code) << (packer.bitCount % 8);
  std::uint8_t* at = packer.buffer + packer.bitCount / 8;
  at[0] = static_cast<std::uint8_t>(at[0] | (v & 0xFF));
  at[1] = static_cast<std::uint8_t>(v >> 8);
  at[2] = static_cast<std::uint8_t>(v >> 16);
  packer.bitCount += packer.codeWidth;
  if (packer.bitCount >= kSubBlockBytes * 8) {
    output.WriteByte(kSubBlockBytes);
    output.Write(packer.buffer, kSubBlockBytes);
    packer.buffer[0] = packer.buffer[255];
    packer.buffer[1] = packer.buffer[256];
    std::fill(packer.buffer + 2, packer.buffer + 257, std::uint8_t{0});
    packer.bitCount -= kSubBlockBytes * 8;
  }
}

void FinishCodes(graphics::TMemoryStream& output, LzwCodePacker& packer) {
  const int n = (packer.bitCount + 7) / 8;
  if (n > 0) {
    output.WriteByte(static_cast<std::uint8_t>(n));
    output.Write(packer.buffer, static_cast<std::size_t>(n));
  }
  output.WriteByte(0);
}

int NextInterlacedRow(int row, int height, int& pass) {
  static constexpr int kStep[4] = {8, 8, 4, 2};
  static constexpr int kStart[4] = {0, 4, 2, 1};
  row += kStep[pass];
  while (row >= height && pass < 3) {
    ++pass;
    row = kStart[pass];
  }
  return row;
}

void LzwCompressRaster(graphics::TMemoryStream& output, const graphics::BitmapInfoHeader& header,
                       std::span<const std::uint8_t> pixels, bool interlaced, const LzwProgress& progress) {
  const int width = header.biWidth;
  const int height = header.biHeight;
  const int bits = header.biBitCount;
  if (width <= 0 || height <= 0 || (bits != 1 && bits != 4 && bits != 8)) RaiseGifError(kEncodingErrorMessage);
  const std::size_t stride = graphics::DibStride(width, bits);
  if (pixels.size() / stride < static_cast<std::size_t>(height)) RaiseGifError(kEncodingErrorMessage);

  std::vector<LzwEntry> pool(kLzwEntryCount, LzwEntry{0, 0, 0});
  std::vector<std::uint16_t> slots(kLzwSlotCount, kEmptySlot);
  const CodeParameters code = ParametersFor(bits);
  output.WriteByte(static_cast<std::uint8_t>(code.minimumCodeSize));

  int lastCode = code.endCode;
  int capacity = 1 << code.initialWidth;
  std::uint16_t stringLength = 0;  // pixels in the pending string; 0: none pending
  int prefix = 0;                  // code of the pending string
  std::int32_t hash = 0;           // slot where the pending string's search starts
  LzwCodePacker packer;
  packer.codeWidth = code.initialWidth;
  PutCode(output, code.clearCode, packer);
  if (progress) progress(graphics::psStarting, 0, std::string());

  try {
    int row = 0;
    int pass = 0;
    while (row < height) {
      const std::uint8_t* stored = pixels.data() + stride * static_cast<std::size_t>(height - 1 - row);
      for (int x = 0; x < width; ++x) {
        const int p = PixelAt(stored, x, bits);
        ++stringLength;
        if (stringLength == 1) {
          prefix = p;
          hash = StringHashSeed(p);
          continue;
        }
        hash = ((p + stringLength + 4) * hash) % kLzwSlotCount;
        int slot = hash;
        while (slots[static_cast<std::size_t>(slot)] != kEmptySlot) {
          const LzwEntry& e = pool[slots[static_cast<std::size_t>(slot)]];
          if (e.prefixCode == prefix && e.suffix == p) break;
          slot = slot == kLzwSlotCount - 1 ? 0 : slot + 1;
        }
        if (slots[static_cast<std::size_t>(slot)] != kEmptySlot) {
          prefix = pool[slots[static_cast<std::size_t>(slot)]].code;
          continue;
        }
        PutCode(output, prefix, packer);
        ++lastCode;
        pool[static_cast<std::size_t>(lastCode)] = LzwEntry{static_cast<std::uint16_t>(prefix),
                                                            static_cast<std::uint16_t>(lastCode),
                                                            static_cast<std::uint8_t>(p)};
        slots[static_cast<std::size_t>(slot)] = static_cast<std::uint16_t>(lastCode);
        prefix = p;
        hash = StringHashSeed(p);
        stringLength = 1;
        if (lastCode >= capacity) {
          capacity *= 2;
          ++packer.codeWidth;
        } else if (lastCode >= kLzwLastCode) {
          PutCode(output, p, packer);
          PutCode(output, code.clearCode, packer);
          stringLength = 0;
          lastCode = code.endCode;
          packer.codeWidth = code.initialWidth;
          capacity = 1 << code.initialWidth;
          std::fill(slots.begin(), slots.end(), kEmptySlot);
        }
      }
      row = interlaced ? NextInterlacedRow(row, height, pass) : row + 1;
      if (progress) {
        const double share = static_cast<double>(row) / static_cast<double>(height) * 100.0;
        progress(graphics::psRunning, static_cast<std::uint8_t>(static_cast<int>(share)), std::string());
      }
    }
    if (stringLength > 0) PutCode(output, prefix, packer);
    PutCode(output, code.endCode, packer);
    FinishCodes(output, packer);
  } catch (...) {
    if (progress) progress(graphics::psEnding, 0, MessageOf(std::current_exception()));
    throw;
  }
  if (progress) progress(graphics::psEnding, 100, std::string());
}

}  // namespace telso::gif
