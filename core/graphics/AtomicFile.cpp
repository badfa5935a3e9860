#include "core/graphics/AtomicFile.h"

#include "core/graphics/AtomicFileParts.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Utf8Path.h"

#include <atomic>
#include <cstdint>
#include <random>

#ifdef __linux__
#include <sys/random.h>
#endif

namespace telso::graphics {

namespace fs = std::filesystem;

namespace {

std::atomic<bool> namedTemporaries{false};

// 64 random bits: from the system's generator where there is one, which a
// program that saves one file pays a single call for; otherwise from a
// generator of the thread's own, seeded once.
std::uint64_t RandomBits() {
#ifdef __linux__
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
#endif
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return generator();
}

}  // namespace

namespace detail {

bool NamedTemporaries() { return namedTemporaries; }

std::string RandomCharacters() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  // 36^8 is below 2^42: eight characters take 42 of the 64 bits.
  static_assert(kRandomCharacters <= 12, "the characters come from one 64-bit value");
  std::uint64_t bits = RandomBits();
  std::string text;
  for (std::size_t i = 0; i < kRandomCharacters; ++i) {
    text += kAlphabet[bits % kAlphabet.size()];
    bits /= kAlphabet.size();
  }
  return text;
}

fs::path AbsoluteOf(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute;
}

void CannotCreate(const fs::path& path) {
  throw EFCreateError(CreateFileErrorMessage(text::Utf8FromPath(path)));
}

void CannotWrite() { throw EWriteError(kStreamWriteErrorMessage); }

bool SameFolder(const fs::path& a, const fs::path& b) {
  return (a / "").lexically_normal() == (b / "").lexically_normal();
}

bool IsFileName(const fs::path& leaf) { return !leaf.empty() && leaf != "." && leaf != ".."; }

void UseNamedTemporariesForTesting(bool named) { namedTemporaries = named; }

}  // namespace detail

void AtomicFile::Write(std::string_view bytes) {
  Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void WriteFileAtomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace telso::graphics
