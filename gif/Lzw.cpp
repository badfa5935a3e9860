#include "gif/Lzw.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "gif/GifMessages.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace telso::gif {

namespace {

// Codes are at most 12 bits wide.
constexpr int kCodeLimit = 4096;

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

std::string MessageOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

// The strings of two pixels that begin with a root (a single pixel's code):
// (root r, pixel p) is entry r << 8 | p, which holds the generation (1 to
// 15, counting resets) in its top 4 bits and the code in its low 12. An
// entry of another generation is empty, so a reset touches nothing but
// every 15th, which clears the 128 KiB; one load decides, with no probing.
// This is where most lookups of a busy picture go.
struct PairTable {
  std::uint16_t child[256 * 256];
  std::uint16_t generation;  // 0 until the first use: calloc'ed entries are empty

  void Empty() {
    if (++generation == 16) {
      std::memset(child, 0, sizeof child);
      generation = 1;
    }
  }
};

// The other strings that are not runs of one index, as (prefix code << 8 |
// pixel) -> code, in an open-addressing table with a multiplicative mix. A
// slot holds key << 12 | code; 0 is an empty slot, since no string of more
// than one pixel has code 0. 16384 slots for at most 4089 strings keep it at
// most a quarter full, so a probe seldom goes past its first slot.
class StringTable {
 public:
  static constexpr int kSlotBits = 14;
  static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;

  // Clears the slots filled since the last reset (fewer than 4096).
  void Empty() {
    for (int i = 0; i < filledCount_; ++i) slots_[filled_[i]] = 0;
    filledCount_ = 0;
  }

  // The code of a key, or -1 with `slot` set to the empty slot where it goes.
  int Find(std::uint32_t key, std::uint32_t& slot) const {
    std::uint32_t s = (key * 0x9E3779B1u) >> (32 - kSlotBits);
    for (;;) {
      const std::uint32_t v = slots_[s];
      if (v == 0) {
        slot = s;
        return -1;
      }
      if ((v >> 12) == key) return static_cast<int>(v & 0xFFF);
      s = (s + 1) & kSlotMask;
    }
  }
  void Put(std::uint32_t slot, std::uint32_t key, int code) {
    slots_[slot] = key << 12 | static_cast<std::uint32_t>(code);
    filled_[filledCount_++] = static_cast<std::uint16_t>(slot);
  }

 private:
  std::uint32_t slots_[1u << kSlotBits];
  std::uint16_t filled_[kCodeLimit];
  int filledCount_;
};

// Strings that repeat one index v: v alone has code v; the string of k
// pixels v (2 <= k <= runLength[v]) has code Code(v, k). Such a string
// only ever grows into the next longer one, so the lengths present always run
// from 1 to runLength[v] and a run of equal pixels is matched by an index.
// The short lengths of every index lie together; of the long ones only the
// lengths a picture reaches are ever written (and so touched).
struct RunTable {
  static constexpr std::size_t kShort = 64;
  std::uint16_t runLength[256];
  std::uint16_t shortCode[256][kShort];
  std::uint16_t longCode[256][kCodeLimit];  // lengths from kShort on

  std::uint16_t& Code(int v, std::size_t k) { return k < kShort ? shortCode[v][k] : longCode[v][k]; }

  void Empty() {
    for (std::uint16_t& n : runLength) n = 1;
  }
};

// The tables that must start empty come from calloc: fresh pages are zero
// without being touched, so a small picture pays only for what it uses.
// The first four strings added after each code, in the order they were
// added: lane k (16 bits) of `pixels` holds 0x100 | the pixel of the k-th,
// or 0 where the code has fewer, and codes[k] where the k-th's own entry
// lies (see Stored). A code's lanes are emptied when the code is assigned,
// before anything can follow it, so a reset needs nothing here. Nearly
// every string of a picture has at most four followers, so the lookups past
// the two-pixel ones end here: one 16-byte entry indexed by the prefix, its
// lanes compared at once; only the followers after the fourth go to the
// StringTable.
struct Followers {
  static constexpr std::uint64_t kLanes = 0x0001000100010001ull;
  static constexpr std::uint64_t kLaneTops = 0x8000800080008000ull;

  struct alignas(16) Entry {
    std::uint64_t pixels;
    std::uint16_t codes[4];
  };
  Entry of[kCodeLimit];

  // The lowest lane equal to zero has its top bit set in the result (lanes
  // hold at most 0x1FF, so no lane's own top bit is set); lanes above it may
  // be too.
  static std::uint64_t ZeroLanes(std::uint64_t x) { return (x - kLanes) & ~x & kLaneTops; }
  static int LaneOf(std::uint64_t lanes) { return std::countr_zero(lanes) >> 4; }
  // Lane k of `codes` holds the k-th follower's code times the size of an
  // entry: the place of the follower's own entry in `of`, which is what the
  // next step needs first.
  static constexpr std::uint32_t kCodeScale = sizeof(Entry);
  static std::uint16_t Stored(int code) { return static_cast<std::uint16_t>(code * kCodeScale); }

  // The place in `of` of the follower in the lowest lane marked in `lanes`,
  // taken from the codes as one word by a shift rather than by a second load
  // that waits for the lane.
  static std::uint32_t PlaceAt(const Entry& entry, std::uint64_t lanes) {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint64_t codes;
      std::memcpy(&codes, entry.codes, sizeof codes);
      return static_cast<std::uint32_t>((codes >> (std::countr_zero(lanes) & ~15)) & 0xFFFF);
    } else {
      return entry.codes[LaneOf(lanes)];
    }
  }
  const Entry& At(std::uint32_t place) const {
    return *reinterpret_cast<const Entry*>(reinterpret_cast<const unsigned char*>(of) + place);
  }
};
static_assert(Followers::kCodeScale * kCodeLimit <= 0x10000, "a place fits a lane");

// The tables a large picture fills lie ahead of the long runs, for MapFilledTables.
struct ZeroedTables {
  PairTable pairs;
  Followers followers;
  StringTable strings;
  RunTable runs;
};
struct FreeZeroed {
  void operator()(ZeroedTables* p) const { std::free(p); }
};

struct Dictionary {
  std::unique_ptr<ZeroedTables, FreeZeroed> zeroed;

  explicit Dictionary(std::size_t pixels)
      : zeroed(static_cast<ZeroedTables*>(std::calloc(1, sizeof(ZeroedTables)))) {
    if (!zeroed) throw std::bad_alloc();
    if (pixels >= kPixelsToMapTables) MapFilledTables();
  }
  // A picture of this many pixels makes codes enough to fill the followers
  // of nearly every code and to scatter its other strings over the whole
  // string table, and it reaches most pages of the pair table and of the
  // short runs, each page the first time usually by a read and then by a
  // write: two faults a page, where one request maps them all, written, for
  // about a third of what the faults cost. The long runs are left to fault
  // page by page: only the lengths a picture reaches are ever touched.
  static constexpr std::size_t kPixelsToMapTables = 1u << 16;

  void MapFilledTables() {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(zeroed.get()) / page * page;
    const auto to = (reinterpret_cast<std::uintptr_t>(&zeroed->runs.longCode) + page - 1) / page * page;
    // Only advice: where the kernel cannot, the pages come fault by fault.
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
  }
  void Empty() {
    zeroed->pairs.Empty();
    zeroed->strings.Empty();
    zeroed->runs.Empty();
  }
};

// The dictionary of the last picture coded on this thread, taken for the
// next one and given back however that ends: a new one is 2.4 MB of zeroed
// memory (and where the allocator reuses its memory, 2.4 MB of zeroing),
// while every table of a used one is emptied at the start of a picture
// anyway (see Dictionary::Empty). A call made while another is coding on
// the same thread finds none and makes its own.
class KeptDictionary {
 public:
  explicit KeptDictionary(std::size_t pixels)
      : dictionary_(kept_ ? std::move(kept_) : std::make_unique<Dictionary>(pixels)) {}
  ~KeptDictionary() { kept_ = std::move(dictionary_); }
  KeptDictionary(const KeptDictionary&) = delete;
  KeptDictionary& operator=(const KeptDictionary&) = delete;

  Dictionary& operator*() const { return *dictionary_; }

 private:
  static thread_local std::unique_ptr<Dictionary> kept_;
  std::unique_ptr<Dictionary> dictionary_;
};
thread_local std::unique_ptr<Dictionary> KeptDictionary::kept_;

// Number of pixels from p on (at most n) equal to v.
std::size_t EqualRun(const std::uint8_t* p, std::size_t n, std::uint8_t v) {
  std::size_t k = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t pattern = 0x0101010101010101ull * v;
    for (; k + 8 <= n; k += 8) {
      std::uint64_t word;
      std::memcpy(&word, p + k, 8);
      if (const std::uint64_t differ = word ^ pattern) {
        return k + static_cast<std::size_t>(std::countr_zero(differ) / 8);
      }
    }
  }
  while (k < n && p[k] == v) ++k;
  return k;
}

// The code stream as bytes (codes packed lowest bit first), cut into data
// sub-blocks on its way to the output: a length byte 255 and 255 bytes each,
// written 64 at a time; the last with its own length; then the terminator.
class SubBlockSink {
 public:
  // Bytes the coder may fill before it hands them on; it always stores
  // 8 bytes at once, so the buffer has 8 more.
  static constexpr std::size_t kFill = kSubBlockBytes * 64;

  explicit SubBlockSink(graphics::TMemoryStream& output) : output_(output) {}

  std::uint8_t* Start() { return bytes_; }
  std::uint8_t* Limit() { return bytes_ + kFill; }

  // Writes every whole sub-block of bytes_[0, at) and keeps the rest (and
  // the byte at `at`, which may hold the first bits of the next byte) at the
  // start. Returns where the next byte goes.
  std::uint8_t* WriteCompleted(std::uint8_t* at) {
    const auto filled = static_cast<std::size_t>(at - bytes_);
    const std::size_t blocks = filled / kSubBlockBytes;
    if (blocks == 0) return at;
    output_.Write(framed_, Frame(blocks));
    const std::size_t kept = filled - blocks * kSubBlockBytes;
    std::memmove(bytes_, bytes_ + blocks * kSubBlockBytes, kept + 1);
    return bytes_ + kept;
  }

  // bytes_[0, at), then `bitCount` (0..7) bits of a last byte that already
  // lies at `at`: the whole sub-blocks, a last shorter one when bytes are
  // left, and the terminator.
  void Finish(std::uint8_t* at, int bitCount) {
    if (bitCount > 0) ++at;
    const auto filled = static_cast<std::size_t>(at - bytes_);
    const std::size_t blocks = filled / kSubBlockBytes;
    const std::size_t last = filled % kSubBlockBytes;
    std::size_t length = Frame(blocks);
    if (last > 0) {
      framed_[length] = static_cast<std::uint8_t>(last);
      std::memcpy(framed_ + length + 1, bytes_ + blocks * kSubBlockBytes, last);
      length += 1 + last;
    }
    framed_[length++] = 0;
    output_.Write(framed_, length);
  }

 private:
  static constexpr std::size_t kBlockBytes = kSubBlockBytes + 1;

  // Lays the first `blocks` sub-blocks of bytes_ out with their length bytes
  // at the start of framed_; returns their size.
  std::size_t Frame(std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b) {
      framed_[b * kBlockBytes] = kSubBlockBytes;
      std::memcpy(framed_ + b * kBlockBytes + 1, bytes_ + b * kSubBlockBytes, kSubBlockBytes);
    }
    return blocks * kBlockBytes;
  }

  graphics::TMemoryStream& output_;
  // Between calls fewer than kFill + 3 bytes are filled; 8-byte stores need
  // room past them.
  std::uint8_t bytes_[kFill + 16];
  // 64 whole sub-blocks, or fewer with a last one and the terminator.
  std::uint8_t framed_[kBlockBytes * 64 + 1];
};

}  // namespace

// The largest code stream of a picture: at most one code per pixel, plus the
// codes of the resets (two per 3837 codes at the most) and the clear, last
// string and end codes, 12 bits each, in sub-blocks; with the size byte and
// the terminator.
std::size_t LzwLargestOutput(std::size_t pixels) {
  const std::size_t codes = pixels + 2 * (pixels / 3000 + 1) + 3;
  const std::size_t bytes = (codes * 12 + 7) / 8;
  return bytes + bytes / kSubBlockBytes + 3;
}

namespace {

void Store8(std::uint8_t* at, std::uint64_t bits) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &bits, 8);
  } else {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

// Adds code c of `width` bits to the bits pending for the byte at `at`
// (`bitCount` of them, lowest first) and moves `at` past the bytes now
// whole. Every code is stored as 8 bytes; only its whole bytes are kept.
inline void Pack(int c, int width, std::uint64_t& bits, int& bitCount, std::uint8_t*& at) {
  bits |= static_cast<std::uint64_t>(c) << bitCount;
  bitCount += width;
  Store8(at, bits);
  at += bitCount >> 3;
  bits >>= bitCount & ~7;
  bitCount &= 7;
}

// The code after whose assignment the coder must act at a width: the width
// grows at 2 to its power, and at 12 bits the dictionary is reset.
int WatchFor(int width) { return std::min(1 << width, kLzwLastCode); }

// One call's coder state over the pixel sequence. Take works on local copies
// of the state, so that the bytes it stores cannot be taken to change it.
class Compressor {
 public:
  Compressor(const CodeParameters& code, Dictionary& dictionary, SubBlockSink& sink)
      : code_(code), dictionary_(dictionary), sink_(sink), at_(sink.Start()) {
    dictionary_.Empty();
    lastCode_ = code_.endCode;
    width_ = code_.initialWidth;
    watch_ = WatchFor(width_);
    PutCode(code_.clearCode);
  }

  // The next pixels of the sequence.
  void Take(const std::uint8_t* px, const std::size_t n) {
    PairTable& pairs = dictionary_.zeroed->pairs;
    StringTable& strings = dictionary_.zeroed->strings;
    Followers& followers = dictionary_.zeroed->followers;
    RunTable& runs = dictionary_.zeroed->runs;
    const int roots = code_.clearCode;
    std::uint32_t pairGeneration = pairs.generation;
    int prefix = prefix_;
    int runValue = runValue_;
    std::size_t runLength = runLength_;
    int lastCode = lastCode_;
    int watch = watch_;
    int width = width_;
    std::uint64_t bits = bits_;
    int bitCount = bitCount_;
    std::uint8_t* at = at_;
    std::uint8_t* const limit = sink_.Limit();

    const auto put = [&](int c) {
      Pack(c, width, bits, bitCount, at);
      if (at >= limit) [[unlikely]]
        at = sink_.WriteCompleted(at);
    };
    std::size_t i = 0;
    // A code has just been assigned and pixel p begins the next string. The
    // width grows when the last code reaches 2 to its power. After the last
    // code of all, the pixel's code and a clear code follow and the next
    // pixel, if there is one, begins the next string. Returns whether it reset.
    const auto assigned = [&](int p) {
      if (lastCode < watch) [[likely]]
        return false;
      if (lastCode >= 1 << width) {
        ++width;
        watch = WatchFor(width);
        return false;
      }
      put(p);
      put(code_.clearCode);
      dictionary_.Empty();
      pairGeneration = pairs.generation;
      lastCode = code_.endCode;
      width = code_.initialWidth;
      watch = WatchFor(width);
      prefix = i < n ? px[i++] : -1;
      runValue = prefix;
      runLength = 1;
      return true;
    };

    // The pending string (code `prefix`, two or more pixels) does not go on
    // with pixel p = px[i - 1] among the first four followers of its
    // `entry`: p is added there or, with four there already, looked up among
    // the other strings. Found there, the string goes on with that code;
    // otherwise the string's code is written and p begins the next string.
    const auto notFollowed = [&](Followers::Entry& entry, std::uint32_t p, std::uint64_t lane) {
      if (const std::uint64_t empty = Followers::ZeroLanes(entry.pixels)) {
        put(prefix);
        const int k = Followers::LaneOf(empty);
        entry.pixels |= lane << (16 * k);
        entry.codes[k] = Followers::Stored(++lastCode);
      } else {
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | p;
        std::uint32_t slot;
        const int found = strings.Find(key, slot);
        if (found >= 0) {
          prefix = found;
          return;
        }
        put(prefix);
        strings.Put(slot, key, ++lastCode);
      }
      followers.of[lastCode].pixels = 0;
      prefix = static_cast<int>(p);
      runValue = prefix;
      runLength = 1;
      assigned(prefix);
    };

    if (prefix < 0 && n > 0) {
      prefix = px[i++];
      runValue = prefix;
      runLength = 1;
    }
    while (i < n) {
      if (runValue < 0) {
        // The pending string does not go on as a run of one index: it goes
        // on through its followers as far as they lead, with nothing else to
        // look at on the way.
        std::uint32_t p = 0;
        std::uint64_t lane = 0;
        std::uint32_t place = static_cast<std::uint32_t>(prefix) * Followers::kCodeScale;
        for (;;) {
          p = px[i];
          const Followers::Entry& entry = followers.At(place);
          lane = 0x100u | p;
          const std::uint64_t hit = Followers::ZeroLanes(entry.pixels ^ lane * Followers::kLanes);
          if (hit == 0) break;
          place = Followers::PlaceAt(entry, hit);
          if (++i == n) break;
        }
        prefix = static_cast<int>(place / Followers::kCodeScale);
        if (i == n) break;
        ++i;
        notFollowed(followers.of[prefix], p, lane);
        continue;
      }
      const int p = px[i];
      if (p != runValue) {
        // A run of two or more pixels followed by another index goes on
        // through its followers as any other string.
        if (prefix >= roots) {
          runValue = -1;
          continue;
        }
        ++i;
        const std::uint32_t key = static_cast<std::uint32_t>(prefix) << 8 | static_cast<std::uint32_t>(p);
        const std::uint32_t entry = pairs.child[key];
        if ((entry >> 12) == pairGeneration) {
          prefix = static_cast<int>(entry & 0xFFF);
          runValue = -1;
          continue;
        }
        put(prefix);
        pairs.child[key] =
            static_cast<std::uint16_t>(pairGeneration << 12 | static_cast<std::uint32_t>(++lastCode));
        followers.of[lastCode].pixels = 0;
        prefix = p;
        runLength = 1;
        if (assigned(p)) continue;
        // The pending string is the single pixel p. While the next pixels
        // neither repeat it nor make a known pair with it, every string
        // stays one pixel long: go on here, with nothing else to check.
        while (i < n) {
          const int q = px[i];
          if (q == prefix) break;
          const std::uint32_t pair = static_cast<std::uint32_t>(prefix) << 8 | static_cast<std::uint32_t>(q);
          if ((pairs.child[pair] >> 12) == pairGeneration) break;
          ++i;
          put(prefix);
          pairs.child[pair] =
              static_cast<std::uint16_t>(pairGeneration << 12 | static_cast<std::uint32_t>(++lastCode));
          followers.of[lastCode].pixels = 0;
          prefix = q;
          if (assigned(q)) break;
        }
        runValue = prefix;
        continue;
      }
      // The pending string repeats p runLength times, and so do the next
      // pixels up to `end`.
      const std::size_t end = i + EqualRun(px + i, n - i, static_cast<std::uint8_t>(p));
      for (;;) {
        const std::size_t left = end - i;
        const std::size_t longest = runs.runLength[p];
        if (runLength + left <= longest) {
          runLength += left;
          prefix = runs.Code(p, runLength);
          i = end;
          break;
        }
        // The dictionary holds the run up to `longest` pixels; the pixel
        // after that ends the string and makes the run one pixel longer.
        i += longest - runLength;
        if (longest > 1) prefix = runs.Code(p, longest);
        put(prefix);
        runs.Code(p, longest + 1) = static_cast<std::uint16_t>(++lastCode);
        followers.of[lastCode].pixels = 0;
        runs.runLength[p] = static_cast<std::uint16_t>(longest + 1);
        prefix = p;
        runLength = 1;
        ++i;
        // After a reset the string pending is made from the next pixel on:
        // the run goes on from there as any other.
        if (assigned(p) || i == end) break;
      }
    }

    prefix_ = prefix;
    runValue_ = runValue;
    runLength_ = runLength;
    lastCode_ = lastCode;
    watch_ = watch;
    width_ = width;
    bits_ = bits;
    bitCount_ = bitCount;
    at_ = at;
  }

  // Hands every completed sub-block to the output.
  void WriteCompleted() { at_ = sink_.WriteCompleted(at_); }

  // The pending string, the end code, the last sub-block and the terminator.
  void End() {
    if (prefix_ >= 0) PutCode(prefix_);
    PutCode(code_.endCode);
    sink_.Finish(at_, bitCount_);
  }

 private:
  void PutCode(int c) {
    Pack(c, width_, bits_, bitCount_, at_);
    if (at_ >= sink_.Limit()) at_ = sink_.WriteCompleted(at_);
  }

  const CodeParameters code_;
  Dictionary& dictionary_;
  SubBlockSink& sink_;
  int prefix_ = -1;            // code of the pending string; -1: none pending
  int runValue_ = -1;          // the index the pending string repeats; -1 when it cannot go on as a run
  std::size_t runLength_ = 0;  // its length while it repeats one index
  int lastCode_ = 0;           // last code assigned
  int watch_ = 0;              // the next code to act on: 2 to the power of the width, or the last code
  int width_ = 0;              // width of the next code
  std::uint64_t bits_ = 0;     // bits of the byte at at_ not yet complete, lowest first
  int bitCount_ = 0;           // how many (0..7)
  std::uint8_t* at_;           // next byte of the sink
};
}  // namespace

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
  if (width <= 0 || height <= 0 || (bits != 1 && bits != 4 && bits != 8))
    RaiseGifError(kEncodingErrorMessage);
  const std::size_t stride = graphics::DibStride(width, bits);
  if (pixels.size() / stride < static_cast<std::size_t>(height)) RaiseGifError(kEncodingErrorMessage);

  const auto w = static_cast<std::size_t>(width);
  const KeptDictionary dictionary(w * static_cast<std::size_t>(height));
  auto sink = std::make_unique<SubBlockSink>(output);
  std::vector<std::uint8_t> unpacked(bits == 8 ? 0 : w);
  try {
    // Room for the largest stream; only what is written is ever touched. A
    // picture too large for that much room grows the stream as it goes.
    output.Reserve(output.Position() + LzwLargestOutput(w * static_cast<std::size_t>(height)));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  const CodeParameters code = ParametersFor(bits);
  output.WriteByte(static_cast<std::uint8_t>(code.minimumCodeSize));
  Compressor compressor(code, *dictionary, *sink);
  if (progress) progress(graphics::psStarting, 0, std::string());

  try {
    int row = 0;
    int pass = 0;
    while (row < height) {
      const std::uint8_t* stored = pixels.data() + stride * static_cast<std::size_t>(height - 1 - row);
      if (bits == 8) {
        compressor.Take(stored, w);
      } else {
        for (std::size_t x = 0; x < w; ++x) {
          unpacked[x] = bits == 4
                            ? static_cast<std::uint8_t>((x & 1) ? stored[x >> 1] & 0x0F : stored[x >> 1] >> 4)
                            : static_cast<std::uint8_t>((stored[x >> 3] >> (7 - (x & 7))) & 1);
        }
        compressor.Take(unpacked.data(), w);
      }
      row = interlaced ? NextInterlacedRow(row, height, pass) : row + 1;
      if (progress) {
        compressor.WriteCompleted();
        const double share = static_cast<double>(row) / static_cast<double>(height) * 100.0;
        progress(graphics::psRunning, static_cast<std::uint8_t>(static_cast<int>(share)), std::string());
      }
    }
    compressor.End();
  } catch (...) {
    if (progress) progress(graphics::psEnding, 0, MessageOf(std::current_exception()));
    throw;
  }
  if (progress) progress(graphics::psEnding, 100, std::string());
}

}  // namespace telso::gif
