// Windows-1251 <-> Unicode (UTF-8).
//
// Result records and the report are single-byte Windows-1251 text; the
// window, the terminal and JSON want Unicode. The table is lossless for every
// byte: the one byte the code page leaves unassigned, 0x98, maps to the C1
// control U+0098 and back, so any record survives a round trip unchanged.
//
// Nothing here throws. Invalid UTF-8 and code points the code page cannot
// represent become the replacement byte.
#pragma once

#include <string>
#include <string_view>

namespace telso::text {

// The code point of one Windows-1251 byte (0x00 gives U+0000).
char32_t Cp1251ToCodePoint(unsigned char byte);

// The Windows-1251 byte of a code point, or -1 when the code page has none.
int CodePointToCp1251(char32_t codePoint);

// Windows-1251 bytes to UTF-8.
std::string Cp1251ToUtf8(std::string_view cp1251);

// UTF-8 to Windows-1251 bytes. Each ill-formed UTF-8 sequence and each code
// point without a Windows-1251 byte becomes one `replacement`.
std::string Utf8ToCp1251(std::string_view utf8, char replacement = '?');

}  // namespace telso::text
