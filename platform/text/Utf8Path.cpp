/*
 * Converts between UTF-8 text and paths, with one pair of functions for Windows and one for other
 * systems.
 */
#include "platform/text/Utf8Path.h"

namespace telso::text {

#ifdef _WIN32

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  // The char8_t string marks the bytes as UTF-8; plain char would be read in the ANSI code page.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

#else

std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.native(); }

#endif

}  // namespace telso::text
