// TMemoryStream: a growable byte buffer with a read/write position. Writing
// past the end grows the buffer (growth failure passes std::bad_alloc on);
// reading stops at the end and returns the bytes actually read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace telso::graphics {

namespace detail {

// The storage of a stream. A block of a huge page (2 MiB) or more starts on
// a huge-page boundary, so that advice to back it with huge pages
// (HugePages.h) covers it from its first byte, where the first stretch of
// an unaligned block would fault in 4 KiB pages.
template <class T>
struct StreamAllocator {
  using value_type = T;
  static constexpr std::size_t kAlignedFrom = std::size_t{2} << 20;

  StreamAllocator() = default;
  template <class U>
  StreamAllocator(const StreamAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

  T* allocate(std::size_t n) {
    if (n * sizeof(T) >= kAlignedFrom) {
      return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{kAlignedFrom}));
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) >= kAlignedFrom) {
      ::operator delete(p, std::align_val_t{kAlignedFrom});
    } else {
      ::operator delete(p);
    }
  }
  template <class U>
  bool operator==(const StreamAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace detail

class TMemoryStream {
 public:
  TMemoryStream() = default;

  // Writes count bytes at the position and moves the position past them.
  void Write(const void* data, std::size_t count);
  void Write(std::span<const std::uint8_t> bytes) { Write(bytes.data(), bytes.size()); }
  void WriteByte(std::uint8_t value) { Write(&value, 1); }
  // Reads up to count bytes from the position; returns how many were read.
  std::size_t Read(void* data, std::size_t count);

  std::size_t Position() const { return position_; }
  void SetPosition(std::size_t position) { position_ = position; }
  std::size_t Size() const { return bytes_.size(); }
  // Grows with zero bytes or cuts; the position is kept within the new size.
  void SetSize(std::size_t size);
  // Room for size bytes in all, so writing up to there allocates nothing;
  // the size and the bytes stay as they are.
  void Reserve(std::size_t size) { bytes_.reserve(size); }
  void Clear();

  std::uint8_t* Memory() { return bytes_.data(); }
  const std::uint8_t* Memory() const { return bytes_.data(); }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  // A copy of the bytes.
  std::vector<std::uint8_t> Vector() const { return {bytes_.begin(), bytes_.end()}; }

 private:
  std::vector<std::uint8_t, detail::StreamAllocator<std::uint8_t>> bytes_;
  std::size_t position_ = 0;
};

}  // namespace telso::graphics
