// Generated pictures for byte-identity checks of the encoder.
//
// A seed gives one picture, always the same: a BMP file image of 1, 4, 8, 24
// or 32 bits with a random size, palette and row order, and one of several
// kinds of content (random pixels, runs, flat areas, few colours, hundreds or
// thousands of colours with equal counts, gradients). The padding bytes and
// the unused bits of the rows are random too, since no reader may look at
// them. A seed also gives one raw index raster for the LZW coder alone, some
// of them cut right around a dictionary reset.
//
// The digests are 64-bit FNV-1a over everything the encoder makes of a case:
// - a picture: the GIF file and the 8-bit reduction of every method;
// - a raster: its image data (plain and interlaced order) and the progress
//   notices given on the way.
// The generator uses its own integer mixer, never the standard library's
// distributions, so a seed means the same picture on every platform.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/gif/Lzw.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/Dib.h"
#include "core/graphics/MemoryStream.h"

namespace telso::gif::testing {

// splitmix64: a seed gives a fixed sequence.
class CaseRandom {
 public:
  // Neighbouring seeds must not give shifted copies of one sequence, so the
  // seed is mixed before it becomes the state.
  explicit CaseRandom(std::uint64_t seed) : state_(Mix(seed ^ 0x632BE59BD9B4E019ull)) {}
  std::uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }
  // 0 .. n - 1 (n >= 1).
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // lo .. hi inclusive.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(Next() >> 56); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  static std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

class Fnv64 {
 public:
  void Add(const std::uint8_t* data, std::size_t size) {
    AddWord(size);
    for (std::size_t i = 0; i < size; ++i) {
      hash_ ^= data[i];
      hash_ *= 0x100000001B3ull;
    }
  }
  void Add(const std::vector<std::uint8_t>& bytes) { Add(bytes.data(), bytes.size()); }
  void AddWord(std::uint64_t word) {
    for (int i = 0; i < 8; ++i) {
      hash_ ^= static_cast<std::uint8_t>(word >> (8 * i));
      hash_ *= 0x100000001B3ull;
    }
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

enum class Content {
  random,
  runs,
  flat,
  fewColours,
  hundredsOfColours,
  thousandsOfColours,
  gradient,
  stripes
};

inline const char* ContentName(Content c) {
  switch (c) {
    case Content::random: return "random";
    case Content::runs: return "runs";
    case Content::flat: return "flat";
    case Content::fewColours: return "few colours";
    case Content::hundredsOfColours: return "hundreds of colours";
    case Content::thousandsOfColours: return "thousands of colours";
    case Content::gradient: return "gradient";
    case Content::stripes: return "stripes";
  }
  return "?";
}

// A 24-bit colour as a value: red | green << 8 | blue << 16.
using ColourValue = std::uint32_t;

inline ColourValue RandomColour(CaseRandom& random) {
  return static_cast<ColourValue>(random.Next() & 0xFFFFFF);
}

// The sequence of pixel values of a picture, in the order the pixels are
// generated (left to right, rows top to bottom), so runs cross row ends.
// `values` is the size of the value space: 2, 16, 256 for indices, 1 << 24
// for colours.
inline std::vector<ColourValue> PixelValues(CaseRandom& random, Content content, std::size_t count,
                                            std::uint32_t values, int width) {
  std::vector<ColourValue> out(count);
  const bool colours = values > 256;
  auto anyValue = [&] {
    return colours ? RandomColour(random) : static_cast<ColourValue>(random.Next() % values);
  };
  // A set of k distinct values (k may exceed the value space for indices: then all of them).
  auto distinctSet = [&](std::size_t k) {
    std::vector<ColourValue> set;
    if (!colours && k >= values) {
      for (ColourValue v = 0; v < values; ++v) set.push_back(v);
      return set;
    }
    std::map<ColourValue, bool> seen;
    while (set.size() < k) {
      ColourValue v = anyValue();
      // Now and then a channel permutation or a one-bit neighbour of an
      // earlier colour, which a weak colour hash or mask would merge.
      if (colours && !set.empty() && random.Chance(30)) {
        const ColourValue base = set[static_cast<std::size_t>(random.Below(static_cast<int>(set.size())))];
        const ColourValue r = base & 0xFF, g = (base >> 8) & 0xFF, b = (base >> 16) & 0xFF;
        switch (random.Below(4)) {
          case 0: v = g | (b << 8) | (r << 16); break;
          case 1: v = b | (r << 8) | (g << 16); break;
          case 2: v = base ^ (1u << (8 * random.Below(3))); break;
          default: v = base ^ 0x010101u; break;
        }
      }
      if (!seen[v]) {
        seen[v] = true;
        set.push_back(v);
      }
    }
    return set;
  };
  switch (content) {
    case Content::random:
      for (auto& v : out) v = anyValue();
      break;
    case Content::runs: {
      const std::vector<ColourValue> set = distinctSet(static_cast<std::size_t>(random.Between(1, 12)));
      const int meanRun = random.Chance(30) ? random.Between(200, 5000) : random.Between(1, 60);
      std::size_t i = 0;
      while (i < count) {
        const ColourValue v = random.Chance(10)
                                  ? anyValue()
                                  : set[static_cast<std::size_t>(random.Below(static_cast<int>(set.size())))];
        const auto run = static_cast<std::size_t>(random.Between(1, 2 * meanRun));
        for (std::size_t k = 0; k < run && i < count; ++k) out[i++] = v;
      }
      break;
    }
    case Content::flat: {
      const ColourValue v = anyValue();
      for (auto& p : out) p = v;
      if (random.Chance(50) && count > 0) {
        const int specks = random.Between(1, 3);
        for (int s = 0; s < specks; ++s) out[random.Next() % count] = anyValue();
      }
      break;
    }
    case Content::fewColours: {
      const std::vector<ColourValue> set = distinctSet(static_cast<std::size_t>(random.Between(2, 256)));
      const int n = static_cast<int>(set.size());
      for (auto& v : out) {
        // The smaller of two draws: a skewed histogram with a few ties.
        const int a = random.Below(n), b = random.Below(n);
        v = set[static_cast<std::size_t>(a < b ? a : b)];
      }
      break;
    }
    case Content::hundredsOfColours: {
      const std::vector<ColourValue> set = distinctSet(static_cast<std::size_t>(random.Between(257, 2049)));
      const bool cyclic = random.Chance(50);  // cyclic: equal counts almost everywhere
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = cyclic ? set[i % set.size()]
                        : set[static_cast<std::size_t>(random.Below(static_cast<int>(set.size())))];
      }
      break;
    }
    case Content::thousandsOfColours: {
      const std::vector<ColourValue> set = distinctSet(static_cast<std::size_t>(random.Between(2050, 20000)));
      for (std::size_t i = 0; i < count; ++i) {
        out[i] = random.Chance(50)
                     ? set[i % set.size()]
                     : set[static_cast<std::size_t>(random.Below(static_cast<int>(set.size())))];
      }
      break;
    }
    case Content::gradient: {
      const int noise = random.Between(0, 12);
      const int dx = random.Between(-3, 3), dy = random.Between(-3, 3), base = random.Between(0, 255);
      for (std::size_t i = 0; i < count; ++i) {
        const int x = static_cast<int>(i % static_cast<std::size_t>(width));
        const int y = static_cast<int>(i / static_cast<std::size_t>(width));
        auto channel = [&](int k) {
          int v = base + k * 40 + dx * x * (k + 1) + dy * y * (3 - k);
          if (noise > 0) v += random.Below(2 * noise + 1) - noise;
          v %= 256;
          return static_cast<ColourValue>(v < 0 ? v + 256 : v);
        };
        out[i] = colours ? channel(0) | (channel(1) << 8) | (channel(2) << 16) : channel(0) % values;
      }
      break;
    }
    case Content::stripes: {
      const std::vector<ColourValue> set =
          distinctSet(static_cast<std::size_t>(random.Between(2, colours ? 300 : 256)));
      const int stripe = random.Between(1, 9);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t x = i % static_cast<std::size_t>(width);
        out[i] = set[(x / static_cast<std::size_t>(stripe)) % set.size()];
      }
      break;
    }
  }
  return out;
}

struct GeneratedPicture {
  std::vector<std::uint8_t> bmp;
  std::string description;
};

inline void PickSize(CaseRandom& random, int& width, int& height, int scale) {
  switch (random.Below(6)) {
    case 0:
      width = random.Between(1, 8);
      height = random.Between(1, 8);
      break;
    case 1:
      width = random.Between(1, 64);
      height = random.Between(1, 64);
      break;
    case 2:
      width = random.Between(1, 5000);
      height = random.Between(1, 3);
      break;
    case 3:
      width = random.Between(1, 3);
      height = random.Between(1, 2000);
      break;
    default:
      width = random.Between(17, 180 * scale);
      height = random.Between(9, 120 * scale);
      break;
  }
}

// The picture of a seed. `scale` (1 in the committed tests) multiplies the
// sides of the larger pictures.
inline GeneratedPicture MakePicture(std::uint64_t seed, int scale = 1) {
  CaseRandom random(seed);
  static constexpr int kDepths[] = {1, 4, 8, 24, 24, 32, 32};
  const int bits = kDepths[random.Below(7)];
  int width = 0, height = 0;
  PickSize(random, width, height, scale);
  const bool topDown = random.Chance(35);
  const bool palette = bits <= 8;
  const std::uint32_t values = palette ? (1u << bits) : (1u << 24);
  static constexpr Content kPaletteContents[] = {Content::random,     Content::runs,     Content::flat,
                                                 Content::fewColours, Content::gradient, Content::stripes};
  static constexpr Content kColourContents[] = {Content::random,
                                                Content::runs,
                                                Content::flat,
                                                Content::fewColours,
                                                Content::fewColours,
                                                Content::hundredsOfColours,
                                                Content::hundredsOfColours,
                                                Content::thousandsOfColours,
                                                Content::thousandsOfColours,
                                                Content::gradient,
                                                Content::stripes};
  const Content content = palette ? kPaletteContents[random.Below(6)] : kColourContents[random.Below(11)];

  const std::size_t maxColours = palette ? (std::size_t{1} << bits) : 0;
  std::size_t tableColours = maxColours;
  if (palette && random.Chance(25))
    tableColours = static_cast<std::size_t>(random.Between(1, static_cast<int>(maxColours)));
  std::vector<graphics::RgbQuad> table(tableColours);
  const bool greyish = random.Chance(20);
  for (auto& q : table) {
    q = graphics::RgbQuad{random.Byte(), random.Byte(), random.Byte(), random.Byte()};
    if (greyish) q.green = q.red = q.blue;
  }
  // Duplicate palette entries now and then.
  if (table.size() > 2 && random.Chance(30)) table[table.size() - 1] = table[0];

  const std::size_t stride = graphics::DibStride(width, bits);
  const std::size_t offBits = 54 + 4 * tableColours;
  std::vector<std::uint8_t> bmp(offBits + stride * static_cast<std::size_t>(height));
  for (std::size_t i = offBits; i < bmp.size(); ++i) bmp[i] = random.Byte();  // padding stays random
  graphics::SerializeFileHeader(static_cast<std::uint32_t>(bmp.size()), static_cast<std::uint32_t>(offBits),
                                bmp.data());
  graphics::BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = topDown ? -height : height;
  h.biBitCount = static_cast<std::uint16_t>(bits);
  h.biSizeImage = static_cast<std::uint32_t>(stride * static_cast<std::size_t>(height));
  h.biClrUsed =
      static_cast<std::uint32_t>(tableColours == maxColours && random.Chance(50) ? 0 : tableColours);
  h.biXPelsPerMeter = random.Chance(50) ? 0 : random.Between(1, 10000);
  h.biYPelsPerMeter = h.biXPelsPerMeter;
  graphics::SerializeInfoHeader(h, bmp.data() + 14);
  for (std::size_t i = 0; i < table.size(); ++i) {
    bmp[54 + 4 * i] = table[i].blue;
    bmp[55 + 4 * i] = table[i].green;
    bmp[56 + 4 * i] = table[i].red;
    bmp[57 + 4 * i] = table[i].reserved;
  }

  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const std::vector<ColourValue> pixels = PixelValues(random, content, count, values, width);
  for (int y = 0; y < height; ++y) {
    const int stored = topDown ? y : height - 1 - y;
    std::uint8_t* row = bmp.data() + offBits + stride * static_cast<std::size_t>(stored);
    for (int x = 0; x < width; ++x) {
      const ColourValue v =
          pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
      const auto ux = static_cast<std::size_t>(x);
      switch (bits) {
        case 1: {
          const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
          row[ux / 8] = static_cast<std::uint8_t>(v ? row[ux / 8] | bit : row[ux / 8] & ~bit);
          break;
        }
        case 4:
          row[ux / 2] =
              static_cast<std::uint8_t>(x & 1 ? (row[ux / 2] & 0xF0) | v : (row[ux / 2] & 0x0F) | (v << 4));
          break;
        case 8: row[ux] = static_cast<std::uint8_t>(v); break;
        default: {
          std::uint8_t* p = row + ux * static_cast<std::size_t>(bits / 8);
          p[0] = static_cast<std::uint8_t>(v >> 16);  // blue
          p[1] = static_cast<std::uint8_t>(v >> 8);   // green
          p[2] = static_cast<std::uint8_t>(v);        // red
          break;                                      // a 32-bit pixel's fourth byte stays random
        }
      }
    }
  }
  GeneratedPicture picture;
  picture.bmp = std::move(bmp);
  picture.description = std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(bits) +
                        "-bit " + (topDown ? "top-down " : "") + ContentName(content) + " (seed " +
                        std::to_string(seed) + ")";
  return picture;
}

inline constexpr TReductionMethod kAllMethods[] = {rmFrequentColours, rmBoxSplit,       rmFixed7x8x4,
                                                   rmFixed6x6x6,      rmChannelPattern, rmGreyLevels};

// Puts the standard reduction back however a digest ends.
struct StandardReductionRestore {
  TReductionMethod saved = StandardReduction;
  ~StandardReductionRestore() { StandardReduction = saved; }
};

// The GIF file of a picture as the gif command writes it: grey marks the
// frame grey, every other method is the standard reduction.
inline std::vector<std::uint8_t> GifFileOf(graphics::TBitmap& bitmap, TReductionMethod method) {
  const StandardReductionRestore restore;
  TGIFImage image;
  image.Assign(&bitmap);
  if (method == rmGreyLevels) {
    image.FrameAt(0)->GrayFlag = true;
  } else {
    StandardReduction = method;
  }
  graphics::TMemoryStream out;
  image.SaveToStream(out);
  return out.Vector();
}

inline std::uint64_t PictureDigest(const std::vector<std::uint8_t>& bmp) {
  graphics::TMemoryStream in;
  in.Write(bmp.data(), bmp.size());
  in.SetPosition(0);
  graphics::TBitmap bitmap;
  bitmap.LoadFromStream(in);
  // A palette picture keeps its own palette in the GIF file whatever the method.
  const bool palette = bitmap.PixelFormat() != graphics::pf24bit && bitmap.PixelFormat() != graphics::pf32bit;
  Fnv64 digest;
  for (const TReductionMethod method : kAllMethods) {
    if (!palette || method == rmFrequentColours) digest.Add(GifFileOf(bitmap, method));
    digest.Add(ReduceBitmapColours(bitmap, graphics::pf8bit, method)->Vector());
  }
  return digest.Value();
}

// --- rasters for the LZW coder alone -------------------------------------------

struct GeneratedRaster {
  int width = 0;
  int height = 0;
  int bits = 8;
  std::vector<std::uint8_t> rows;  // stored rows, bottom-up, padded (padding random)
  std::string description;
};

// Pixels the LZW coder reads before its first dictionary reset: the standard
// greedy string matching, counted with an ordinary map. 0 when no reset occurs.
inline std::size_t PixelsUpToFirstReset(const std::vector<ColourValue>& pixels, int bits) {
  const int minimum = bits == 1 ? 2 : bits;
  const int endCode = (1 << minimum) + 1;
  std::map<std::pair<int, int>, int> strings;
  int last = endCode;
  int prefix = -1;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const int p = static_cast<int>(pixels[i]);
    if (prefix < 0) {
      prefix = p;
      continue;
    }
    const auto found = strings.find({prefix, p});
    if (found != strings.end()) {
      prefix = found->second;
      continue;
    }
    strings[{prefix, p}] = ++last;
    prefix = p;
    if (last >= kLzwLastCode) return i + 1;
  }
  return 0;
}

inline GeneratedRaster MakeRaster(std::uint64_t seed, int scale = 1) {
  CaseRandom random(seed ^ 0x5A5A5A5A5A5A5A5Aull);
  static constexpr int kBits[] = {1, 4, 8, 8};
  GeneratedRaster r;
  r.bits = kBits[random.Below(4)];
  static constexpr Content kContents[] = {Content::random,     Content::runs,     Content::flat,
                                          Content::fewColours, Content::gradient, Content::stripes};
  const Content content = kContents[random.Below(6)];
  const auto values = static_cast<std::uint32_t>(1u << r.bits);
  bool aroundReset = random.Chance(35);
  const bool longSequence = aroundReset;
  std::vector<ColourValue> pixels;
  if (longSequence) {
    // A long sequence, cut a few pixels before or after its first reset.
    const std::size_t length = static_cast<std::size_t>(r.bits == 1   ? 90000
                                                        : r.bits == 4 ? 40000
                                                                      : 20000) *
                               static_cast<std::size_t>(content == Content::random ? 1 : 4);
    pixels = PixelValues(random, content, length, values, random.Between(1, 700));
    const std::size_t reset = PixelsUpToFirstReset(pixels, r.bits);
    aroundReset = reset > 0;
    if (aroundReset) {
      const std::size_t cut =
          std::max<std::size_t>(1, reset + static_cast<std::size_t>(random.Between(0, 6)) - 3);
      pixels.resize(std::min(cut, pixels.size()));
    } else {
      pixels.resize(std::min<std::size_t>(pixels.size(), 30000));
    }
    // One row, or rows of a width that divides the length.
    r.width = static_cast<int>(pixels.size());
    r.height = 1;
    for (int h : {7, 5, 3, 2}) {
      if (pixels.size() % static_cast<std::size_t>(h) == 0 && random.Chance(60)) {
        r.width = static_cast<int>(pixels.size() / static_cast<std::size_t>(h));
        r.height = h;
        break;
      }
    }
  } else {
    PickSize(random, r.width, r.height, scale);
    if (random.Chance(30)) {
      r.width = random.Between(100, 400 * scale);
      r.height = random.Between(50, 300 * scale);
    }
    pixels =
        PixelValues(random, content, static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height),
                    values, r.width);
  }
  const std::size_t stride = graphics::DibStride(r.width, r.bits);
  r.rows.resize(stride * static_cast<std::size_t>(r.height));
  for (auto& b : r.rows) b = random.Byte();
  for (int y = 0; y < r.height; ++y) {
    std::uint8_t* row = r.rows.data() + stride * static_cast<std::size_t>(r.height - 1 - y);
    for (int x = 0; x < r.width; ++x) {
      const ColourValue v = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) +
                                   static_cast<std::size_t>(x)];
      const auto ux = static_cast<std::size_t>(x);
      if (r.bits == 8) row[ux] = static_cast<std::uint8_t>(v);
      if (r.bits == 4)
        row[ux / 2] =
            static_cast<std::uint8_t>(x & 1 ? (row[ux / 2] & 0xF0) | v : (row[ux / 2] & 0x0F) | (v << 4));
      if (r.bits == 1) {
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
        row[ux / 8] = static_cast<std::uint8_t>(v ? row[ux / 8] | bit : row[ux / 8] & ~bit);
      }
    }
  }
  r.description = std::to_string(r.width) + "x" + std::to_string(r.height) + " " + std::to_string(r.bits) +
                  "-bit " + ContentName(content) +
                  (aroundReset    ? " around a reset"
                   : longSequence ? " long"
                                  : "") +
                  " (seed " + std::to_string(seed) + ")";
  return r;
}

inline std::uint64_t RasterDigest(const GeneratedRaster& r) {
  graphics::BitmapInfoHeader header;
  header.biWidth = r.width;
  header.biHeight = r.height;
  header.biBitCount = static_cast<std::uint16_t>(r.bits);
  Fnv64 digest;
  for (const bool interlaced : {false, true}) {
    graphics::TMemoryStream out;
    std::vector<std::uint8_t> notices;
    LzwCompressRaster(
        out, header, r.rows, interlaced,
        [&notices](graphics::TProgressStage stage, std::uint8_t percent, const std::string& message) {
          notices.push_back(static_cast<std::uint8_t>(stage));
          notices.push_back(percent);
          notices.insert(notices.end(), message.begin(), message.end());
        });
    digest.Add(out.Vector());
    digest.Add(notices);
  }
  return digest.Value();
}

}  // namespace telso::gif::testing
