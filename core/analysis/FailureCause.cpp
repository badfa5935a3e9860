#include "core/analysis/FailureCause.h"

#include "core/analysis/NumberConversion.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/Settings.h"
#include "core/text/Cp1251.h"
#include "core/text/Utf8Path.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>
#include <system_error>

namespace telso::analysis {
namespace {

namespace fs = std::filesystem;

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Bytes per control character, and per unusual punctuation byte, that a
// record's text may have at most; the average line length it may have.
constexpr std::size_t kBytesPerControl = 100;
constexpr std::size_t kBytesPerUnusual = 20;
constexpr std::size_t kLongestAverageLine = 256;
constexpr std::size_t kKeyEvidenceBytes = 256 * 1024;

enum class ByteKind { kText, kUnusual, kControl };

// Windows-1251: letters (Cyrillic 0xC0 to 0xFF, Ё, ё), ASCII, tab and line
// breaks are text; so is the punctuation a record may hold (…, “, ”, –, —,
// no-break space, §, «, », °, ±, №). The rest of 0x80 to 0xBF is rare in any
// text, and common in a Cyrillic text that is still scrambled.
constexpr std::string_view kTextPunctuation = "\x85\x93\x94\x96\x97\xA0\xA7\xA8\xAB\xB0\xB1\xB8\xB9\xBB";

ByteKind KindOf(unsigned char c) {
  if (c == '\t' || c == kCr || c == kLf) return ByteKind::kText;
  if (c < 0x20 || c == 0x7F || c == 0x98) return ByteKind::kControl;
  if (c < 0x80 || c >= 0xC0) return ByteKind::kText;
  return kTextPunctuation.find(static_cast<char>(c)) != std::string_view::npos ? ByteKind::kText
                                                                               : ByteKind::kUnusual;
}

// How unlike a record's text the bytes at one key position become with a
// letter: kBytesPerControl for each control byte (a NUL included), 1 for
// each unusual one.
std::size_t LetterCost(std::string_view text, std::size_t position, char letter) {
  std::size_t cost = 0;
  for (std::size_t p = position; p < text.size(); p += kDataKeyLength) {
    const auto c = static_cast<unsigned char>(text[p] ^ letter);
    const ByteKind kind = c == 0 ? ByteKind::kControl : KindOf(c);
    cost += kind == ByteKind::kControl ? kBytesPerControl : kind == ByteKind::kUnusual ? 1 : 0;
  }
  return cost;
}

// The key of nine Latin letters under which the text reads most like a
// record: for each key position, the letter of the lowest cost.
std::string LikeliestKey(std::string_view text) {
  std::string key(kDataKeyLength, 'a');
  for (std::size_t position = 0; position < kDataKeyLength; ++position) {
    std::size_t bestCost = static_cast<std::size_t>(-1);
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      const std::size_t cost = LetterCost(text, position, letter);
      if (cost < bestCost) {
        bestCost = cost;
        key[position] = letter;
      }
    }
  }
  return key;
}

// Whether some key position of `key` leaves a control byte more than the
// likeliest letter there: most often a line break that the key turns into
// something else, which no stray character of a record explains.
bool AnotherKeyReadsBetter(std::string_view text, std::string_view key) {
  const std::string likeliest = LikeliestKey(text);
  for (std::size_t position = 0; position < kDataKeyLength && position < key.size(); ++position) {
    if (LetterCost(text, position, key[position]) >=
        LetterCost(text, position, likeliest[position]) + kBytesPerControl) {
      return true;
    }
  }
  return false;
}

// How line breaks count: in pairs only (a record's own text), or each CR
// and LF on its own (a text unscrambled with a guessed key, in which the
// letters that turn a byte into CR, LF or tab cannot be told apart).
enum class Breaks { kPairs, kAny };

bool ReadsAsText(std::string_view cp1251, Breaks breaks) {
  std::size_t controls = 0;
  std::size_t unusual = 0;
  std::size_t lines = 1;
  for (std::size_t p = 0; p < cp1251.size(); ++p) {
    const char c = cp1251[p];
    if (c == kCr || c == kLf) {
      const bool pairedCr = c == kCr && p + 1 < cp1251.size() && cp1251[p + 1] == kLf;
      const bool pairedLf = c == kLf && p > 0 && cp1251[p - 1] == kCr;
      if (breaks == Breaks::kAny) {
        if (!pairedLf) ++lines;
      } else if (pairedCr) {
        ++lines;
      } else if (!pairedLf) {
        ++controls;
      }
      continue;
    }
    const ByteKind kind = KindOf(static_cast<unsigned char>(c));
    if (kind == ByteKind::kControl) ++controls;
    if (kind == ByteKind::kUnusual) ++unusual;
  }
  return controls * kBytesPerControl <= cp1251.size() && unusual * kBytesPerUnusual <= cp1251.size() &&
         cp1251.size() <= lines * kLongestAverageLine;
}

// The first bytes of a file, as many as a record's text may have at most.
std::string FileHead(const fs::path& file, std::uintmax_t size) {
  std::ifstream in(file, std::ios::binary);
  std::string head(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMemoCapacity)), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return head;
}

}  // namespace

std::string DecimalSeparatorCause(char found, char setting) {
  return "В записи десятичный разделитель «" + text::Cp1251ToUtf8(std::string(1, found)) +
         "», а в настройках — «" + text::Cp1251ToUtf8(std::string(1, setting)) + "».";
}

std::string RecordEndCause(std::size_t lineCount) {
  return "Запись обрывается на строке " + std::to_string(lineCount) + ".";
}

bool FloatConverts(std::string_view field, char decimalSeparator) {
  try {
    (void)ConvertFloat(field, decimalSeparator);
    return true;
  } catch (const AnalysisError&) {
    return false;
  }
}

bool ReadsAsRecordText(std::string_view cp1251) { return ReadsAsText(cp1251, Breaks::kPairs); }

std::string RecordFailureCause(std::string_view loadedText, std::string_view key,
                               std::string_view contentCause) {
  if (loadedText.empty()) return std::string(kEmptyFileCause);
  // With the key it was scrambled with, a record never unscrambles to a NUL.
  const std::string plainText = UnscrambleText(loadedText, key);
  // The key's letters are told from the start of the text; more would only take longer.
  const std::string_view start = loadedText.substr(0, kKeyEvidenceBytes);
  const bool anotherKeyReadsBetter = key.size() == kDataKeyLength && AnotherKeyReadsBetter(start, key);
  const bool keyFits =
      plainText.size() == loadedText.size() && ReadsAsRecordText(plainText) && !anotherKeyReadsBetter;
  if (keyFits) return std::string(contentCause);
  if (ReadsAsRecordText(loadedText)) return std::string(kNotScrambledCause);
  if (anotherKeyReadsBetter && ReadsAsText(ScrambleText(start, LikeliestKey(start)), Breaks::kAny)) {
    return std::string(kOtherKeyCause);
  }
  return std::string(kNotRecordCause);
}

std::string NulCutFailureCause(std::string_view fileHead, std::string_view loadedText, std::string_view key,
                               std::string_view contentCause) {
  // Unscrambled whole, a NUL of the file gives back the key letter it came
  // from: a record then reads on past it.
  if (!ReadsAsRecordText(ScrambleText(fileHead, key))) {
    return std::string(loadedText.empty() ? kNulFirstCause : kNotRecordCause);
  }
  std::string cause(contentCause);
  if (!cause.empty()) cause += ' ';
  return cause.append(kKeyLetterNulCause);
}

std::string OpenFailureCause(const fs::path& file) {
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  switch (status.type()) {
    case fs::file_type::not_found: return "Такого файла нет.";
    case fs::file_type::directory: return "Это папка, а не файл.";
    case fs::file_type::regular: break;
    case fs::file_type::none:
    case fs::file_type::unknown:
      if (ec == std::errc::permission_denied) return "Нет доступа к папке, в которой лежит файл.";
      return {};
    default: return "Это не обычный файл, а устройство, канал или сокет.";
  }
#ifdef _WIN32
  std::FILE* stream = ::_wfopen(file.c_str(), L"rb");
#else
  std::FILE* stream = std::fopen(file.c_str(), "rb");
#endif
  if (stream != nullptr) {
    std::fclose(stream);
    return {};
  }
  if (errno == EACCES || errno == EPERM) return "Нет права на чтение файла.";
  return {};
}

AnalysisResult AnalyseLoadedText(std::string_view loadedText, std::string_view key, char decimalSeparator,
                                 std::string& plain) {
  plain = UnscrambleText(loadedText, key);
  try {
    return AnalyseRecord(plain, decimalSeparator);
  } catch (const AnalysisError& e) {
    throw AnalysisError(e.what(), RecordFailureCause(loadedText, key, e.cause()));
  }
}

AnalysisResult ReadResultFile(const fs::path& file, std::string_view key, char decimalSeparator,
                              std::string& plain) {
  std::string loaded;
  try {
    loaded = LoadResultText(file);
  } catch (const AnalysisError& e) {
    if (e.what() != "Cannot open file " + text::Utf8FromPath(file)) throw;
    throw AnalysisError(e.what(), OpenFailureCause(file));
  }
  plain = UnscrambleText(loaded, key);
  try {
    return AnalyseRecord(plain, decimalSeparator);
  } catch (const AnalysisError& e) {
    // Loading only ever lengthens the text (a lone CR or LF becomes two
    // bytes), so a regular file longer than its text was cut at a NUL.
    std::error_code ec;
    const std::uintmax_t size = fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0;
    if (ec || size <= loaded.size())
      throw AnalysisError(e.what(), RecordFailureCause(loaded, key, e.cause()));
    throw AnalysisError(e.what(), NulCutFailureCause(FileHead(file, size), loaded, key, e.cause()));
  }
}

ShownError ShowError(const std::exception& failure) {
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return {std::string(kOutOfMemoryText), {}};
  if (const auto* analysis = dynamic_cast<const AnalysisError*>(&failure)) {
    return {analysis->what(), analysis->cause()};
  }
  if (const auto* path = dynamic_cast<const fs::filesystem_error*>(&failure)) {
    std::string message = "Cannot open file";
    if (!path->path1().empty()) message += " " + text::Utf8FromPath(path->path1());
    return {message, {}};
  }
  return {failure.what(), {}};
}

}  // namespace telso::analysis
