/*
 * Copies bytes between callers and one vector, at a single position that Write and Read share and
 * both advance.
 */
#include "core/graphics/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace telso::graphics {

void TMemoryStream::Write(const void* data, std::size_t count) {
  if (count == 0) return;
  const std::size_t end = position_ + count;
  if (position_ == bytes_.size()) {
    // Appending: one copy, no zero-fill first.
    const auto* from = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), from, from + count);
    position_ = end;
    return;
  }
  // A position beyond the end leaves a gap that resize fills with zeros: size 4, position 6 and 2
  // bytes written give size 8, with bytes 4 and 5 zero.
  if (end > bytes_.size()) bytes_.resize(end);
  std::memcpy(bytes_.data() + position_, data, count);
  position_ = end;
}

std::size_t TMemoryStream::Read(void* data, std::size_t count) {
  if (position_ >= bytes_.size()) return 0;
  const std::size_t n = std::min(count, bytes_.size() - position_);
  std::memcpy(data, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void TMemoryStream::SetSize(std::size_t size) {
  bytes_.resize(size);
  position_ = std::min(position_, size);
}

void TMemoryStream::Clear() {
  bytes_.clear();
  // clear() alone would keep the capacity.
  bytes_.shrink_to_fit();
  position_ = 0;
}

}  // namespace telso::graphics
