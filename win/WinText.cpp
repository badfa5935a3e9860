#include "win/WinText.h"

#include "core/text/Cp1251.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace telso::win {

std::wstring WideFromCp1251(std::string_view cp1251) { return WideFromUtf8(text::Cp1251ToUtf8(cp1251)); }

std::string Cp1251FromWide(std::wstring_view wide) { return text::Utf8ToCp1251(Utf8FromWide(wide)); }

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
