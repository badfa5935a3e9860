/*
 * Builds the folder and file names that the Save and open commands propose, and splits paths back
 * into folder and name. A result path is composed from the program folder, a cleaned record tag
 * and a suffix, with the tag cut to what the folder's file system takes. The missing-folder check
 * goes the other way: it takes the folder part of a proposed path and asks the disk for it. The
 * functions share no state and, that report aside, hand their results back as plain UTF-8 strings.
 */
#include "core/shell/ProposedFiles.h"

#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Utf8Path.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace telso::shell {
namespace {

// Both separators are listed for every platform, so a tag gives the same proposed name on each of
// them.
constexpr std::string_view kForbidden = "/\\:*?\"<>|";

// Outside Windows a backslash is an ordinary character of a name, so "a\b" stays one name there.
bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::size_t LastSeparator(std::string_view path) {
  // Counts one above the index examined, so the unsigned counter can end at 0 without wrapping.
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

}  // namespace

// Works in two passes: single characters first, then pairs of dots. The replacement is not a dot,
// so the first pass cannot create a new pair. An empty name stays empty.
std::string SafeFileName(std::string_view name) {
  std::string safe;
  safe.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // C1 controls are U+0080 to U+009F: 0xC2 followed by 0x80 to 0x9F.
    if (byte == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        safe += kFileNameReplacement;
        // Skips the second byte as well, so a two-byte control gives one replacement.
        ++i;
        continue;
      }
    }
    // Testing single bytes cannot split a UTF-8 character, whose bytes are all 0x80 or above when
    // it has several. The unsigned value matters: as a negative char such a byte would count as
    // below 0x20.
    const bool forbidden = byte < 0x20 || byte == 0x7F || kForbidden.find(name[i]) != std::string_view::npos;
    safe += forbidden ? kFileNameReplacement : name[i];
  }
  // Replaced left to right, so "..." becomes "_." and no ".." is left.
  std::string result;
  result.reserve(safe.size());
  for (std::size_t i = 0; i < safe.size(); ++i) {
    if (safe[i] == '.' && i + 1 < safe.size() && safe[i + 1] == '.') {
      result += kFileNameReplacement;
      ++i;
    } else {
      result += safe[i];
    }
  }
  // A name starting with a dot would be a hidden file.
  if (!result.empty() && result[0] == '.') result[0] = kFileNameReplacement;
  return result;
}

std::string DataFolder(std::string_view programDir) {
  return std::string(programDir) + std::string(kDataFolder);
}

std::string ResultsFolder(std::string_view programDir) {
  return std::string(programDir) + std::string(kResultsFolder);
}

std::string ProposedResultPath(std::string_view programDir, std::string_view recordTag,
                               std::string_view suffix) {
  const std::string folder = ResultsFolder(programDir);
  std::string tag = SafeFileName(recordTag);
  const std::size_t longest = graphics::MaxFileNameBytes(text::PathFromUtf8(folder));
  // The subtraction is unsigned and would wrap when the suffix alone reaches the limit; the tag is
  // then dropped entirely.
  const std::size_t room = longest > suffix.size() ? longest - suffix.size() : 0;
  if (tag.size() > room) {
    // tag[end] is the first byte cut off. With room 5 and three two-byte letters, tag[5] is a
    // continuation byte, so end moves to 4 and two letters remain.
    std::size_t end = room;
    // Back to the start of a UTF-8 character: its continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(tag[end]) & 0xC0) == 0x80) --end;
    tag.resize(end);
  }
  return folder + kPathSeparator + tag + std::string(suffix);
}

std::string WithGifExtension(std::string_view chosen) {
  std::string name(chosen);
  // The comparison is exact, so "a.GIF" becomes "a.GIF.gif".
  if (!name.ends_with(kGifExtension)) name += kGifExtension;
  return name;
}

std::string WithPdfExtension(std::string_view chosen) {
  std::string name(chosen);
  // The size is tested first, because a shorter name has no position that far before its end.
  const bool has =
      name.size() >= kPdfExtension.size() &&
      std::equal(
          kPdfExtension.begin(), kPdfExtension.end(), name.end() - kPdfExtension.size(), [](char a, char b) {
            // std::tolower is undefined for negative values, which bytes of non-ASCII letters can
            // be as plain char.
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
          });
  if (!has) name += kPdfExtension;
  return name;
}

std::string FolderOf(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  if (at == std::string_view::npos) return {};
  // An empty result would read as a bare name, so "/a.txt" gives "/".
  if (at == 0) return std::string(path.substr(0, 1));  // the root
  return std::string(path.substr(0, at));
}

std::string FileNameOf(std::string_view path) {
  const std::size_t at = LastSeparator(path);
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::optional<std::string> MissingFolderReport(std::string_view proposedPath) {
  const std::string folder = FolderOf(proposedPath);
  // As char8_t the bytes are read as UTF-8 by std::filesystem::path, not in the system's narrow
  // encoding.
  const std::u8string name(folder.begin(), folder.end());
  std::error_code error;
  // With the error code a failed query does not throw; it counts as a missing folder.
  if (!folder.empty() && std::filesystem::is_directory(std::filesystem::path(name), error))
    return std::nullopt;
  return CannotCreateFileMessage(proposedPath);
}

std::string SavedNotice(std::string_view path) { return "Сохранено: " + FileNameOf(path); }

std::string CannotCreateFileMessage(std::string_view path) {
  return graphics::CreateFileErrorMessage(std::string(path));
}

}  // namespace telso::shell
