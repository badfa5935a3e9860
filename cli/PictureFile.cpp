#include "cli/PictureFile.h"

#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "core/gif/GifMessages.h"
#include "core/graphics/Exceptions.h"
#include "core/graphics/MemoryStream.h"
#include "core/text/FileMessages.h"
#include "core/text/Utf8Path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace telso::cli {

namespace {

using graphics::BmpLayout;
using graphics::TBitmap;

// GIF keeps sizes in 16 bits.
constexpr int kMaxGifSide = gif::kMaxGifDimension;
// A BMP file's first bytes that tell the length of its info header.
constexpr std::size_t kSizeFieldEnd = graphics::kFileHeaderSize + 4;
// The most a BMP file holds after its info header before the rows: three
// channel masks and 256 colour-table entries.
constexpr std::size_t kMostAfterInfoHeader = 12 + 256 * 4;

ForeignPictureReader& ForeignReader() {
  static ForeignPictureReader reader;
  return reader;
}

[[noreturn]] void CannotOpen(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(text::PathFromUtf8(path), ec);
  throw std::runtime_error(text::CannotOpenFileMessage(ec ? path : text::Utf8FromPath(full)));
}

[[noreturn]] void NotValid() { throw graphics::EInvalidGraphic(graphics::kInvalidBitmapMessage); }

#ifndef _WIN32
// A mapped picture file that is cut short while it is read (another program
// truncates it) makes every read of a page past its new end fault. Such a
// fault, within a mapping registered here, gives the rest of the mapping
// zero pages, so that the read goes on, and is noted: once the reading is
// done, CheckPictureFileRead refuses the picture. Any other fault is left
// to the handling there was before.
struct MappedRange {
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
};

class MappedReads {
 public:
  static void Register(std::uint8_t* data, std::size_t size) {
    InstallHandler();
    failed_.store(false);
    for (MappedRange& slot : slots_) {
      std::uintptr_t none = 0;
      if (slot.begin.compare_exchange_strong(none, kClaimed)) {
        slot.end.store(reinterpret_cast<std::uintptr_t>(data) + size);
        slot.begin.store(reinterpret_cast<std::uintptr_t>(data));
        return;
      }
    }
  }
  // Before the mapping goes: the addresses may be mapped anew for anything.
  static void Unregister(const std::uint8_t* data) {
    for (MappedRange& slot : slots_) {
      if (slot.begin.load() == reinterpret_cast<std::uintptr_t>(data)) {
        slot.end.store(0);
        slot.begin.store(0);
      }
    }
  }
  static bool Failed() { return failed_.load(); }

 private:
  // Marks a slot being filled in.
  static constexpr std::uintptr_t kClaimed = 1;

  static void InstallHandler() {
    if (installed_) return;
    installed_ = true;
    page_ = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction action {};
    action.sa_sigaction = OnBusFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous_);
  }

  static void OnBusFault(int signal, siginfo_t* info, void* context) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code > 0) {  // raised by a fault, not sent
      for (const MappedRange& slot : slots_) {
        const std::uintptr_t begin = slot.begin.load();
        const std::uintptr_t end = slot.end.load();
        if (begin <= kClaimed || at < begin || at >= end) continue;
        const std::uintptr_t from = at / page_ * page_;
        if (::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
          failed_.store(true);
          return;
        }
      }
    }
    // Not a read of a picture file: as it would have been without this handler.
    if ((previous_.sa_flags & SA_SIGINFO) != 0 && previous_.sa_sigaction != nullptr) {
      previous_.sa_sigaction(signal, info, context);
      return;
    }
    if (previous_.sa_handler != SIG_DFL && previous_.sa_handler != SIG_IGN) {
      previous_.sa_handler(signal);
      return;
    }
    ::sigaction(SIGBUS, &previous_, nullptr);
    ::raise(signal);
  }

  static inline MappedRange slots_[4];
  static inline std::atomic<bool> failed_{false};
  static inline bool installed_ = false;
  static inline std::uintptr_t page_ = 4096;
  static inline struct sigaction previous_ {};
};
#endif

// An open file, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool ReadFully(int fd, std::uint8_t* to, std::size_t count) {
  while (count > 0) {
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(count, 1U << 30));
    const auto got = ::read(fd, to, chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    to += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

// The bytes of a picture file from its start, in memory private to this
// process that may be written: a private mapping of the file, or a buffer
// it was read into.
class FileImage {
 public:
  FileImage() = default;
  ~FileImage() {
#ifndef _WIN32
    if (pager_) {
      // The pager thread unmaps the file while this one goes on.
      pager_->released = true;
      pager_->released.notify_one();
    } else if (mapped_) {
      MappedReads::Unregister(data_);
      ::munmap(data_, size_);
    }
#endif
  }
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  std::span<std::uint8_t> Bytes() { return {data_, size_}; }

  bool Map([[maybe_unused]] int fd, [[maybe_unused]] std::size_t size) {
#ifdef _WIN32
    return false;
#else
    void* at = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED) return false;
    data_ = static_cast<std::uint8_t*>(at);
    size_ = size;
    mapped_ = true;
    MappedReads::Register(data_, size_);
    return true;
#endif
  }

  // Keeps the first `kept` bytes and reads on up to `size` bytes.
  void ReadOn(int fd, std::size_t kept, std::size_t size) {
    auto grown = std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]);
    std::copy_n(data_, std::min(kept, size), grown.get());
    if (size > kept && !ReadFully(fd, grown.get() + kept, size - kept)) NotValid();
    buffer_ = std::move(grown);
    data_ = buffer_.get();
    size_ = size;
  }

  // Advice that the rows in [from, to) are read next: from the start, or
  // with `lastFirst` from the end back (the order in which the GIF encoder
  // reads bottom-up rows). Called once, when the bytes no longer move.
  void WillRead([[maybe_unused]] std::size_t from, [[maybe_unused]] std::size_t to,
                [[maybe_unused]] bool lastFirst) {
#ifndef _WIN32
    if (!mapped_ || to <= from) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t start = from / page * page;
    if (to - start < kPagedAhead) {
      MapPages(start, to);
      return;
    }
    // Mapping a large file's pages takes a share of the whole run (about a
    // twentieth of what coding a busy picture takes, more than coding a flat
    // one takes), so it is done beside the reading rather than before it: a
    // thread maps them a piece at a time in the order they are read, and
    // the reader finds them mapped (or, where it gets ahead, maps its page
    // itself).
    const std::size_t piece = kPiecePages * page;
    try {
#if defined(__linux__)
      const int readerCpu = ::sched_getcpu();
#else
      const int readerCpu = -1;
#endif
      auto pager = std::make_shared<Pager>();
      std::thread([pager, data = data_, size = size_, start, to, lastFirst, piece, readerCpu] {
        LeaveCpu(readerCpu);
        const std::size_t pieces = (to - start + piece - 1) / piece;
        for (std::size_t k = 0; k < pieces && !pager->released; ++k) {
          const std::size_t n = lastFirst ? pieces - 1 - k : k;
          const std::size_t at = start + n * piece;
          if (!Populate(data, at, std::min(to, at + piece))) {
            Advise(data, start, to);
            break;
          }
        }
        // Unmapping a large file takes a while too; it is done here once
        // the image is gone, beside what the reader does next.
        pager->released.wait(false);
        MappedReads::Unregister(data);
        ::munmap(data, size);
      }).detach();
      pager_ = std::move(pager);
    } catch (const std::system_error&) {
      MapPages(start, to);
    }
#endif
  }

 private:
#ifndef _WIN32
  // Files from this size on are mapped by the thread, in pieces of this
  // many pages. From 512 KiB on (a 1280 x 720 screen at 8 bits is 0.9 MB)
  // the mapping the thread takes off the reader outweighs what starting it
  // costs; a chart's file (0.4 MB) is mapped inline. The figures:
  // docs/performance.md.
  static constexpr std::size_t kPagedAhead = std::size_t{512} << 10;
  static constexpr std::size_t kPiecePages = 64;

  // Maps the file's pages of [start, to) in one go rather than fault by
  // fault; they are only read, written pages are still copied one by one.
  // Where the system cannot, it is only advised that they are read next.
  void MapPages(std::size_t start, std::size_t to) {
    if (!Populate(data_, start, to)) Advise(data_, start, to);
  }
  // Moves the calling thread off `cpu`, the reader's. The system tends to
  // start a new thread on its parent's processor and to leave a short one
  // there, where the two would only take turns.
  static void LeaveCpu([[maybe_unused]] int cpu) {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (cpu < 0 || cpu >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    if (!CPU_ISSET(cpu, &allowed) || CPU_COUNT(&allowed) < 2) return;
    CPU_CLR(cpu, &allowed);
    ::sched_setaffinity(0, sizeof allowed, &allowed);
#endif
  }
  static bool Populate([[maybe_unused]] std::uint8_t* data, [[maybe_unused]] std::size_t start,
                       [[maybe_unused]] std::size_t to) {
#ifdef MADV_POPULATE_READ
    return ::madvise(data + start, to - start, MADV_POPULATE_READ) == 0;
#else
    return false;
#endif
  }
  static void Advise(std::uint8_t* data, std::size_t start, std::size_t to) {
    ::madvise(data + start, to - start, MADV_WILLNEED);
  }

  // What the image shares with its pager thread, which maps the file's
  // pages and, once the image is gone (`released`), unmaps the file.
  struct Pager {
    std::atomic<bool> released{false};
  };
#endif

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::unique_ptr<std::uint8_t[]> buffer_;
#ifndef _WIN32
  std::shared_ptr<Pager> pager_;
#endif
};

// A BMP file read up to the end of its last row, or the bitmap of another
// picture.
struct PictureBytes {
  std::shared_ptr<FileImage> image;  // null for another picture
  BmpLayout layout;
  std::unique_ptr<TBitmap> foreign;
};

bool IsTrueColour(const BmpLayout& layout) {
  return layout.format == graphics::pf24bit || layout.format == graphics::pf32bit;
}

// `readOutAt24Bits` tells whether the picture's pixels will be taken at 24
// bits, whose size limit is then checked before any pixel is read.
PictureBytes ReadPictureBytes(const std::string& path,
                              const std::function<bool(const BmpLayout&)>& readOutAt24Bits) {
#ifdef _WIN32
  constexpr int kOpenFlags = O_RDONLY | O_BINARY;
#else
  // Non-blocking, so that opening a pipe does not wait for a writer.
  constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
#endif
#ifdef _WIN32
  const FileDescriptor fd(::_wopen(text::PathFromUtf8(path).c_str(), kOpenFlags));  // any name
#else
  const FileDescriptor fd(::open(path.c_str(), kOpenFlags));
#endif
  if (fd.get() < 0) CannotOpen(path);
#ifdef _WIN32
  struct _stat64 info {};  // a 64-bit size
  if (::_fstat64(fd.get(), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) CannotOpen(path);
#else
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) CannotOpen(path);
#endif
  const auto fileSize = static_cast<std::uint64_t>(info.st_size);

  PictureBytes picture;
  auto image = std::make_shared<FileImage>();
  std::size_t have = 0;
  if (fileSize > 0 && fileSize <= SIZE_MAX && image->Map(fd.get(), static_cast<std::size_t>(fileSize))) {
    have = static_cast<std::size_t>(fileSize);
  } else {
    image->ReadOn(fd.get(), 0, static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kSizeFieldEnd)));
    have = image->Bytes().size();
  }
  const std::span<const std::uint8_t> head = image->Bytes();
  if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') {
    if (ForeignReader()) picture.foreign = ForeignReader()(path);
    if (!picture.foreign) NotValid();
    return picture;
  }
  if (have < fileSize && have == kSizeFieldEnd) {
    const std::uint64_t infoSize = graphics::ReadLE32(head.data() + graphics::kFileHeaderSize);
    const std::uint64_t headLength =
        std::min<std::uint64_t>(fileSize, graphics::kFileHeaderSize + infoSize + kMostAfterInfoHeader);
    image->ReadOn(fd.get(), have, static_cast<std::size_t>(headLength));
    have = static_cast<std::size_t>(headLength);
  }
  picture.layout = graphics::ParseBmpLayout(image->Bytes(), fileSize);
  if (picture.layout.width > kMaxGifSide || picture.layout.height > kMaxGifSide) {
    throw graphics::EInvalidGraphicOperation(gif::kTooLargeMessage);
  }
  if (readOutAt24Bits(picture.layout)) gif::CheckReductionSize(picture.layout.width, picture.layout.height);
  if (have < picture.layout.end) image->ReadOn(fd.get(), have, picture.layout.end);
  image->WillRead(picture.layout.rowsAt, picture.layout.end,
                  picture.layout.bottomUp && !IsTrueColour(picture.layout));
  picture.image = std::move(image);
  return picture;
}

std::span<std::uint8_t> RowsOf(PictureBytes& picture) {
  return picture.image->Bytes().subspan(
      picture.layout.rowsAt, picture.layout.stride * static_cast<std::size_t>(picture.layout.height));
}

// Puts stored rows into bottom-up order, where the encoder and the reduction
// read them.
void MakeBottomUp(BmpLayout& layout, std::span<std::uint8_t> rows) {
  if (layout.bottomUp) return;
  const std::size_t stride = layout.stride;
  for (std::size_t a = 0, b = static_cast<std::size_t>(layout.height) - 1; a < b; ++a, --b) {
    std::swap_ranges(rows.data() + a * stride, rows.data() + (a + 1) * stride, rows.data() + b * stride);
  }
  layout.bottomUp = true;
}

// Turns 24- or 32-bit rows into the 24-bit rows the reduction reads
// (blue, green, red; zero padding), in place; returns them.
std::span<std::uint8_t> As24BitRows(BmpLayout& layout, std::span<std::uint8_t> rows) {
  const auto width = static_cast<std::size_t>(layout.width);
  const auto height = static_cast<std::size_t>(layout.height);
  const std::size_t stride24 = graphics::DibStride(layout.width, 24);
  if (layout.format == graphics::pf32bit) {
    for (std::size_t y = 0; y < height; ++y) {
      const std::uint8_t* from = rows.data() + y * layout.stride;
      std::uint8_t* to = rows.data() + y * stride24;
      for (std::size_t x = 0; x < width; ++x) {
        to[3 * x] = from[4 * x];
        to[3 * x + 1] = from[4 * x + 1];
        to[3 * x + 2] = from[4 * x + 2];
      }
      std::fill(to + 3 * width, to + stride24, std::uint8_t{0});
    }
    layout.format = graphics::pf24bit;
    layout.stride = stride24;
  } else if (stride24 > 3 * width) {
    // A writer may leave anything in the padding; the read-out of a bitmap has zeros there.
    for (std::size_t y = 0; y < height; ++y) {
      std::uint8_t* padding = rows.data() + y * stride24 + 3 * width;
      for (std::size_t i = 0; i < stride24 - 3 * width; ++i) {
        if (padding[i] != 0) padding[i] = 0;
      }
    }
  }
  std::span<std::uint8_t> rows24 = rows.first(stride24 * height);
  MakeBottomUp(layout, rows24);
  return rows24;
}

// The info header ReduceRowsTo8Bits takes for the picture's 24-bit rows.
graphics::BitmapInfoHeader TrueColourHeader(const BmpLayout& layout) {
  graphics::BitmapInfoHeader header;
  header.biWidth = layout.width;
  header.biHeight = layout.height;
  header.biBitCount = 24;
  header.biXPelsPerMeter = layout.xPelsPerMeter;
  header.biYPelsPerMeter = layout.yPelsPerMeter;
  return header;
}

std::unique_ptr<TBitmap> BitmapOverRows(PictureBytes& picture) {
  const std::span<std::uint8_t> rows = RowsOf(picture);
  MakeBottomUp(picture.layout, rows);
  return TBitmap::OverStoredRows(picture.layout, rows, picture.image);
}

}  // namespace

void SetForeignPictureReader(ForeignPictureReader reader) { ForeignReader() = std::move(reader); }

void CheckPictureFileRead() {
#ifndef _WIN32
  if (MappedReads::Failed()) NotValid();
#endif
}

std::unique_ptr<TBitmap> ReadPictureForGif(const std::string& path, gif::TReductionMethod method) {
  PictureBytes picture = ReadPictureBytes(path, IsTrueColour);
  if (picture.foreign) return std::move(picture.foreign);
  if (!IsTrueColour(picture.layout)) return BitmapOverRows(picture);

  const std::span<std::uint8_t> rows = As24BitRows(picture.layout, RowsOf(picture));
  const gif::IndexedImageHead head = gif::ReduceRowsTo8Bits(TrueColourHeader(picture.layout), rows, method);
  BmpLayout indexed;
  indexed.format = graphics::pf8bit;
  indexed.width = picture.layout.width;
  indexed.height = picture.layout.height;
  indexed.stride = graphics::DibStride(indexed.width, 8);
  indexed.palette.assign(head.table.begin(), head.table.end());
  indexed.xPelsPerMeter = picture.layout.xPelsPerMeter;
  indexed.yPelsPerMeter = picture.layout.yPelsPerMeter;
  CheckPictureFileRead();
  return TBitmap::OverStoredRows(indexed, rows, picture.image);
}

std::vector<std::uint8_t> ReducePictureFile(const std::string& path, gif::TReductionMethod method) {
  // Only an 8-bit picture that is not to be made grey comes back as it is.
  PictureBytes picture = ReadPictureBytes(path, [method](const BmpLayout& layout) {
    return layout.format != graphics::pf8bit || method == gif::rmGreyLevels;
  });
  std::unique_ptr<graphics::TMemoryStream> stream;
  if (picture.foreign) {
    stream = gif::ReduceBitmapColours(*picture.foreign, graphics::pf8bit, method);
  } else if (!IsTrueColour(picture.layout)) {
    stream = gif::ReduceBitmapColours(*BitmapOverRows(picture), graphics::pf8bit, method);
  } else {
    const std::span<std::uint8_t> rows = As24BitRows(picture.layout, RowsOf(picture));
    const gif::IndexedImageHead head = gif::ReduceRowsTo8Bits(TrueColourHeader(picture.layout), rows, method);
    std::vector<std::uint8_t> block = head.FileHead();
    block.insert(block.end(), rows.begin(), rows.begin() + head.header.biSizeImage);
    CheckPictureFileRead();
    return block;
  }
  CheckPictureFileRead();
  return {stream->Bytes().begin(), stream->Bytes().end()};
}

gif::TReductionMethod ParseReductionMethod(const std::string& name) {
  static const std::map<std::string, gif::TReductionMethod, std::less<>> kMethods = {
      {"frequent", gif::rmFrequentColours}, {"grey", gif::rmGreyLevels},
      {"boxsplit", gif::rmBoxSplit},        {"fixed7x8x4", gif::rmFixed7x8x4},
      {"fixed6x6x6", gif::rmFixed6x6x6},    {"pattern", gif::rmChannelPattern}};
  const auto found = kMethods.find(name);
  if (found == kMethods.end()) throw UsageError("unknown method " + name);
  return found->second;
}

void UseTerminalNotImplementedNotice() {
  gif::SetNotImplementedNotice([] { WriteStandardError("Функция не реализована\n"); });
}

}  // namespace telso::cli
