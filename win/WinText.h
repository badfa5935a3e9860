// Text between the core and the Win32 calls.
//
// The core keeps record texts as Windows-1251 bytes and messages and file
// names as UTF-8; every Win32 call here takes UTF-16. Windows-1251 goes
// through the core's own table (text/Cp1251.h), never through the system's
// ANSI code page, so a record reads the same on any system locale.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace telso::win {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromCp1251(std::string_view cp1251);
// Each character Windows-1251 cannot hold becomes '?'.
std::string Cp1251FromWide(std::wstring_view wide);

// A record tag made fit to stand in a proposed file name: separators, the
// characters Windows refuses in names and control characters become "_",
// so does each "..", and a dot at the start.
std::wstring SafeFileName(std::wstring_view name);

// The folder of the running program with a trailing backslash.
std::wstring ProgramFolder();

}  // namespace telso::win
