// TMemoryStream: a growable byte buffer with a read/write position. Writing
// past the end grows the buffer (growth failure passes std::bad_alloc on);
// reading stops at the end and returns the bytes actually read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace telso::graphics {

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
  const std::vector<std::uint8_t>& Vector() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace telso::graphics
