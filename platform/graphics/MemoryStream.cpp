#include "platform/graphics/MemoryStream.h"

#include <algorithm>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace telso::graphics {

void TMemoryStream::Write(const void* data, std::size_t count) {
  if (count == 0) return;
  const auto* from = static_cast<const std::uint8_t*>(data);
  // Bytes past the end are appended, not zeroed first and then overwritten.
  if (position_ > bytes_.size()) bytes_.resize(position_);
  const std::size_t overwritten = std::min(count, bytes_.size() - position_);
  if (overwritten > 0) std::memcpy(bytes_.data() + position_, from, overwritten);
  if (overwritten < count) bytes_.insert(bytes_.end(), from + overwritten, from + count);
  position_ += count;
}

void TMemoryStream::WriteByte(std::uint8_t value) {
  if (position_ == bytes_.size()) {
    bytes_.push_back(value);
    ++position_;
  } else {
    Write(&value, 1);
  }
}

void TMemoryStream::Reserve(std::size_t size) {
  bytes_.reserve(size);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A large buffer is written once from its start: in huge pages it costs a
  // few faults instead of one per 4 KiB page.
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(bytes_.data());
  const std::uintptr_t end = begin + bytes_.capacity();
  const std::uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
  if (end > from + kHugePage) ::madvise(reinterpret_cast<void*>(from), (end - from) & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
}

std::size_t TMemoryStream::Read(void* data, std::size_t count) {
  // Checked first because the unsigned subtraction below would wrap.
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
  bytes_.shrink_to_fit();
  position_ = 0;
}

}  // namespace telso::graphics
