// Advice that a large buffer about to be written from its start be backed by
// huge pages where the system offers them (Linux transparent huge pages):
// a few faults then cover what would cost one per 4 KiB page on first
// touch. Only the whole huge pages inside [start, start + bytes) are
// advised; elsewhere, and on other systems, it does nothing. The bytes are
// not touched.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace telso::graphics {

inline void AdviseHugePages([[maybe_unused]] const std::uint8_t* start, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t end = begin + bytes;
  const std::uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
  if (start == nullptr || end < from + kHugePage) return;
  ::madvise(reinterpret_cast<void*>(from), (end - from) & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
}

}  // namespace telso::graphics
