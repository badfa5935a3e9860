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

// The storage of a stream. A block of a huge page (2 MiB) or more is placed
// so that a huge-page boundary lies kSmallHead bytes into it: advice to back
// it with huge pages (HugePages.h) then covers all but its first
// kSmallHead bytes, where an unaligned block would have up to 2 MiB come in
// 4 KiB faults (each costs about a hundredth of a huge page's here), and a
// stream that stays short (a flat picture's code stream) never takes a
// whole huge page.
template <class T>
struct StreamAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kSmallHead = std::size_t{256} << 10;
  static constexpr std::size_t kLead = kHugePage - kSmallHead;

  StreamAllocator() = default;
  template <class U>
  StreamAllocator(const StreamAllocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes >= kHugePage) {
      auto* const block =
          static_cast<std::byte*>(::operator new (kLead + bytes, std::align_val_t{kHugePage}));
      return reinterpret_cast<T*>(block + kLead);
    }
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) >= kHugePage) {
      ::operator delete (reinterpret_cast<std::byte*>(p) - kLead, std::align_val_t{kHugePage});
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
  // How many bytes in all fit without the bytes moving.
  std::size_t Capacity() const { return bytes_.capacity(); }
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
