/*
 * Converts file names between paths and UTF-8 text, and holds the program's arguments as UTF-8
 * strings with a pointer array over them.
 */
#include "core/text/Utf8Path.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

namespace telso::text {

#ifdef _WIN32

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  // The char8_t string makes the path constructor read UTF-8 rather than the ANSI code page.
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

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) texts_.push_back(Utf8FromPath(std::filesystem::path(wide[i])));
    ::LocalFree(static_cast<HLOCAL>(wide));
  } else {
    texts_.assign(argv, argv + argc);
  }
#else
  texts_.assign(argv, argv + argc);
#endif
  // Pointers are taken only once texts_ is complete, since its growth could move the strings and
  // leave earlier pointers dangling.
  for (std::string& text : texts_) pointers_.push_back(text.data());
  pointers_.push_back(nullptr);
}

}  // namespace telso::text
