// File names as UTF-8 text.
//
// Messages and the command line carry file names as UTF-8. On POSIX systems
// a path is its bytes, so both conversions keep the bytes as they are; on
// Windows a path is UTF-16 and the conversions go through UTF-8 (never the
// ANSI code page, which cannot hold every name). On Windows a text that is
// not UTF-8, or a name that is not UTF-16, throws
// std::filesystem::filesystem_error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace telso::text {

std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace telso::text
