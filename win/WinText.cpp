#include "win/WinText.h"

#include "core/text/Cp1251.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace telso::win {

std::wstring WideFromUtf8(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr,
                        nullptr);
  return utf8;
}

std::wstring WideFromCp1251(std::string_view cp1251) { return WideFromUtf8(text::Cp1251ToUtf8(cp1251)); }

std::string Cp1251FromWide(std::wstring_view wide) { return text::Utf8ToCp1251(Utf8FromWide(wide)); }

std::wstring SafeFileName(std::wstring_view name) {
  constexpr std::wstring_view kForbidden = L"/\\:*?\"<>|";
  std::wstring safe;
  safe.reserve(name.size());
  for (const wchar_t c : name) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    safe += control || kForbidden.find(c) != std::wstring_view::npos ? L'_' : c;
  }
  // Replaced left to right, so "..." becomes "_." and no ".." is left.
  for (std::size_t at = safe.find(L".."); at != std::wstring::npos; at = safe.find(L"..", at + 1)) {
    safe.replace(at, 2, L"_");
  }
  if (!safe.empty() && safe.front() == L'.') safe.front() = L'_';
  return safe;
}

std::wstring ProgramFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length < name.size()) {
      name.resize(length);
      break;
    }
    name.resize(name.size() * 2);
  }
  return name.substr(0, name.find_last_of(L"\\/") + 1);
}

}  // namespace telso::win
