/*
 * Decides whether a planned output may take its name, and builds and recognises the names of batch
 * outputs. The checks compare directory entries as they are at the time of the call, so they
 * belong before the first write. A refused name ends in EFCreateError, while most failed lookups
 * simply count as no match.
 */
#include "cli/OutputFiles.h"

#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Utf8Path.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace telso::cli {

namespace fs = std::filesystem;

bool ReplacesInput(const fs::path& output, const fs::path& input) {
#ifdef _WIN32
  std::error_code ec;
  // equivalent follows links, so a link under the output's name has to be ruled out first: saving
  // replaces the link, not what it leads to.
  if (fs::is_symlink(output, ec)) return false;
  return fs::equivalent(output, input, ec) && !ec;
#else
  struct stat entry {};
  struct stat read {};
  // lstat gives a symbolic link's own inode, which differs from the input's, while a hard link to
  // the input has the same device and inode and matches.
  return ::lstat(output.c_str(), &entry) == 0 && ::stat(input.c_str(), &read) == 0 &&
         entry.st_dev == read.st_dev && entry.st_ino == read.st_ino;
#endif
}

void RefuseToReplaceInput(const fs::path& output, const fs::path& input) {
  if (!ReplacesInput(output, input)) return;
  std::error_code ec;
  const fs::path absolute = fs::absolute(output, ec);
  throw graphics::EFCreateError(graphics::CreateFileErrorMessage(text::Utf8FromPath(ec ? output : absolute)));
}

std::size_t RaiseOpenFileLimit() {
#ifdef _WIN32
  return 8192;  // no such limit applies to the handles a save takes
#else
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    // If raising fails, limit keeps the old soft value and that is returned.
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  // Caps the result at 1,048,576, so that an unlimited setting does not come back as a huge
  // number.
  constexpr rlim_t kMost = 1 << 20;
  return static_cast<std::size_t>(limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMost ? kMost
                                                                                            : limit.rlim_cur);
#endif
}

bool BeginsWith(const fs::path& path, std::string_view start) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string head(start.size(), '\0');
  // A file shorter than start fails the read and gives false.
  return in.read(head.data(), static_cast<std::streamsize>(head.size())) && head == start;
}

namespace {

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // equivalent fails for a folder that does not exist, so the spelling decides then; appending an
  // empty part makes "out" and "out/" equal.
  return fs::equivalent(a, b, ec) || (a / "").lexically_normal() == (b / "").lexically_normal();
}

// Whether a file name has the outputs' form: "<tag> OC.ext" or
// "<tag> OC (n).ext", the extension ".txt", ".gif" or ".pdf" in any case.
bool HasOutputName(const fs::path& file) {
  std::string name = file.filename().string();
  // The shortest name is a one-byte tag, as in "A OC.txt" with 8 bytes.
  if (name.size() < 8) return false;
  std::transform(name.end() - 4, name.end(), name.end() - 4,
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  const std::string_view extension = std::string_view(name).substr(name.size() - 4);
  if (extension != ".txt" && extension != ".gif" && extension != ".pdf") return false;
  std::string_view stem = std::string_view(name).substr(0, name.size() - 4);
  if (stem.ends_with(')')) {
    const std::size_t open = stem.rfind(" (");
    if (open == std::string_view::npos || open + 3 > stem.size()) return false;
    // For the stem "A1 OC (12)" of 10 bytes, open is 5, so the number is the 2 bytes from 7 on,
    // and "A1 OC" is left for the last test.
    const std::string_view number = stem.substr(open + 2, stem.size() - open - 3);
    if (number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    stem = stem.substr(0, open);
  }
  return stem.size() > 3 && stem.ends_with(" OC");
}

}  // namespace

std::string OutputBase(const std::string& tag, int n, std::size_t maxBytes) {
  std::string suffix = " OC";
  if (n > 1) suffix += " (" + std::to_string(n) + ")";
  // Signed, so that a small maxBytes gives a negative room instead of wrapping. With maxBytes 255
  // and n 2 the suffix takes 7 bytes and the extension 4, which leaves 244 for the tag.
  const std::ptrdiff_t room =
      static_cast<std::ptrdiff_t>(maxBytes) - static_cast<std::ptrdiff_t>(suffix.size() + 4);
  std::string base = tag;
  if (static_cast<std::ptrdiff_t>(base.size()) > room) {
    // The loop steps back while the first byte dropped is a UTF-8 continuation byte: "aé" has 3
    // bytes, and with room for 2 it is cut to "a".
    std::size_t cut = static_cast<std::size_t>(std::max<std::ptrdiff_t>(room, 0));
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return base + suffix;
}

bool OutputNameHeld(const fs::path& file) {
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(file, ec).type();
  // Tested before ec, since a missing entry may also set the error code. A link leading nowhere
  // still holds its name.
  if (type == fs::file_type::not_found) return false;
  if (ec) throw graphics::EFCreateError(graphics::CreateFileErrorMessage(text::Utf8FromPath(file)));
  return true;
}

bool NamedLikeAnOutput(const fs::path& file, const fs::path& outputDir) {
  return HasOutputName(file) && SameFolder(file.parent_path(), outputDir);
}

bool IsThatFile(const fs::path& found, const std::optional<fs::path>& target) {
  std::error_code ec;
  // The name is compared too, so a hard link to the target under another name is not taken for it.
  return target && found.filename() == target->filename() && fs::equivalent(found, *target, ec);
}

void RefuseUnsafeTargets(const std::optional<fs::path>& csv, const std::optional<fs::path>& book,
                         const fs::path& outputDir, const std::vector<analysis::FoundFile>& items) {
  const auto refuse = [](const fs::path& file) {
    throw graphics::EFCreateError(graphics::CreateFileErrorMessage(text::Utf8FromPath(file)));
  };
  for (const std::optional<fs::path>& target : {csv, book}) {
    if (!target) continue;
    // Comes before the existence test, because an output of this run may not be there yet.
    if (NamedLikeAnOutput(*target, outputDir)) refuse(*target);
    std::error_code ec;
    // A target without an entry can replace no input, so the items need not be searched.
    if (fs::symlink_status(*target, ec).type() == fs::file_type::not_found) continue;
    for (const analysis::FoundFile& item : items) {
      if (!item.error && ReplacesInput(*target, item.path)) refuse(*target);
    }
  }
  // The spelling catches two equal names not yet created; ReplacesInput catches existing entries
  // of one file under different names.
  if (csv && book && (csv->lexically_normal() == book->lexically_normal() || ReplacesInput(*book, *csv))) {
    refuse(*book);
  }
}

}  // namespace telso::cli
