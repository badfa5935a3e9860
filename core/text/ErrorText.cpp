/*
 * Prepares error messages, causes and file names for display. Text is decoded one UTF-8 sequence
 * at a time; what is ill-formed, a control or a direction mark comes out as a visible escape, and
 * the rest is copied unchanged. The detail lines put the escaped cause first and add the file only
 * when the message has not named it.
 */
#include "core/text/ErrorText.h"

#include <cstddef>

namespace telso::text {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kPlacePrefix = "Файл: ";

// Writes two digits, so the value must be below 0x100; its callers pass a single byte or a control
// up to U+009F.
void AppendEscape(std::string& out, unsigned value) {
  out += "\\x";
  out += kHexDigits[(value >> 4) & 0xF];
  out += kHexDigits[value & 0xF];
}

// The length of the well-formed UTF-8 sequence at text[at], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  // The minimum rejects overlong forms: C0 AF decodes to 0x2F, which is below 0x80.
  if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

// These invisible marks, embeddings, overrides and isolates can reorder the text around them, so a
// name could look different from what it is.
bool IsDirectionControl(char32_t codePoint) {
  return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
         (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

void AppendUnicodeEscape(std::string& out, char32_t codePoint) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(codePoint >> shift) & 0xF];
}

}  // namespace

std::string ErrorReportText(std::string_view message) {
  std::string text(message);
  // A final byte above '.' gets a full stop: letters, digits and, through the unsigned comparison,
  // the end of any non-ASCII character. A message ending in '.', '!' or ')' stays as it is.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text.push_back('.');
  }
  return text;
}

std::string VisibleText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t codePoint = 0;
    const std::size_t length = SequenceLength(utf8, at, codePoint);
    if (length == 0) {
      // Only one byte is consumed, and decoding starts again at the next, so a truncated E2 82
      // shows as \xE2\x82.
      AppendEscape(out, static_cast<unsigned char>(utf8[at]));
      ++at;
      continue;
    }
    if (IsControl(codePoint)) {
      // A line break becomes \x0A, which keeps the result on one line.
      AppendEscape(out, static_cast<unsigned>(codePoint));
    } else if (IsDirectionControl(codePoint)) {
      AppendUnicodeEscape(out, codePoint);
    } else {
      out.append(utf8.substr(at, length));
    }
    at += length;
  }
  return out;
}

std::string ErrorPlaceLine(std::string_view fileName) {
  if (fileName.empty()) return {};
  return std::string(kPlacePrefix) + VisibleText(fileName);
}

std::string ErrorDetailLines(std::string_view message, std::string_view cause, std::string_view fileName) {
  std::string lines = VisibleText(cause);
  // Searches for the name as given, before escaping, because the message is unescaped too.
  const bool named = !fileName.empty() && message.find(fileName) != std::string_view::npos;
  if (!fileName.empty() && !named) {
    // The break only separates two parts; without a cause the file line stands alone.
    if (!lines.empty()) lines += '\n';
    lines += ErrorPlaceLine(fileName);
  }
  return lines;
}

}  // namespace telso::text
