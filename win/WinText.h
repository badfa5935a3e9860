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

// UTF-8 and UTF-16 (made with the chart's painter, win/GdiPainter.cpp).
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
std::wstring WideFromCp1251(std::string_view cp1251);
// Each character Windows-1251 cannot hold becomes '?'.
std::string Cp1251FromWide(std::wstring_view wide);

// The folder of the running program with a trailing backslash.
std::wstring ProgramFolder();

}  // namespace telso::win
