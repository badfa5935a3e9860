/*
 * Walks folders depth first and turns command-line arguments into one list of entries, each a file
 * to read or a folder with an error text. Both public searches fill a shared vector through
 * SearchFolder, which appends in directory order, and then hand it to SortOnce, so order and
 * uniqueness are settled only at the end. Filesystem queries use the error_code overloads, so a
 * failed query becomes an entry or a skipped item instead of an exception.
 */
#include "core/analysis/ResultFolder.h"

#include "core/text/Utf8Path.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace telso::analysis {

namespace fs = std::filesystem;

namespace {

// Folds only A to Z, and only in `name`, so the suffix must be passed in lower case.
bool EndsWithInAnyCase(std::string_view name, std::string_view lowerSuffix) {
  if (name.size() < lowerSuffix.size()) return false;
  const std::string_view end = name.substr(name.size() - lowerSuffix.size());
  return std::equal(end.begin(), end.end(), lowerSuffix.begin(), [](char c, char lower) {
    return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
  });
}

void CannotRead(const fs::path& folder, const std::string& shownName, std::vector<FoundFile>& found) {
  found.push_back({folder.lexically_normal(), "Cannot read folder " + shownName});
}

// Linked folders are not followed; linked files are taken. A folder that
// cannot be read, at any depth, is an entry of its own.
void SearchFolder(const fs::path& folder, const std::string& shownName, const LeftOut& leftOut,
                  std::vector<FoundFile>& found) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return CannotRead(folder, shownName, found);
  std::vector<fs::path> subfolders;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    // The link test comes first because is_directory follows links and would accept a linked
    // folder. If the type cannot be determined, both branches are false and the item is skipped.
    if (!it->is_symlink(typeError) && it->is_directory(typeError)) {
      if (!leftOut || !leftOut(it->path())) subfolders.push_back(it->path());
    } else if (it->is_regular_file(typeError) &&
               IsResultFileName(text::Utf8FromPath(it->path().filename())) &&
               (!leftOut || !leftOut(it->path()))) {
      found.push_back({it->path().lexically_normal(), std::nullopt});
    }
  }
  // A failed increment turns the iterator into the end iterator, so the loop stops normally and
  // only `ec` tells. Files found before that stay listed beside the error.
  if (ec) CannotRead(folder, shownName, found);
  for (const fs::path& subfolder : subfolders)
    SearchFolder(subfolder, text::Utf8FromPath(subfolder), leftOut, found);
}

// Sorted by path, and one file once: named twice, or reached by another
// spelling or through a link (by its identity; the first in order stays).
void SortOnce(std::vector<FoundFile>& found) {
  // Comparing native strings differs from comparing paths by component: "a.txt" sorts before "a/b"
  // here, as '.' is below '/', while path's own operator< puts "a/b" first.
  std::sort(found.begin(), found.end(),
            [](const FoundFile& a, const FoundFile& b) { return a.path.native() < b.path.native(); });
  found.erase(std::unique(found.begin(), found.end()), found.end());
#ifdef _WIN32
  std::set<fs::path> seen;
#else
  std::set<std::pair<dev_t, ino_t>> seen;
#endif
  // The predicate may be copied by the algorithm; `seen` is captured by reference so that all
  // copies share one set.
  std::erase_if(found, [&](const FoundFile& file) {
    if (file.error) return false;
#ifdef _WIN32
    std::error_code ec;
    const fs::path resolved = fs::canonical(file.path, ec);
    return !ec && !seen.insert(resolved).second;
#else
    struct stat status {};
    // A file that cannot be examined, such as a missing one, is kept so that reading it can report
    // the failure.
    return ::stat(file.path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           !seen.insert({status.st_dev, status.st_ino}).second;
#endif
  });
}

}  // namespace

bool IsResultFileName(std::string_view fileName) {
  // "cry" has no dot, so "0001CRY" matches as well as "a.cry".
  return EndsWithInAnyCase(fileName, ".txt") || EndsWithInAnyCase(fileName, "cry");
}

std::vector<FoundFile> FindResultFiles(const fs::path& folder) {
  std::vector<FoundFile> found;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) SearchFolder(folder, text::Utf8FromPath(folder), nullptr, found);
  SortOnce(found);
  return found;
}

std::vector<FoundFile> CollectResultFiles(const std::vector<std::string>& arguments) {
  return CollectResultFiles(arguments, {});
}

std::vector<FoundFile> CollectResultFiles(const std::vector<std::string>& arguments, const LeftOut& leftOut) {
  std::vector<FoundFile> found;
  for (const std::string& argument : arguments) {
    const fs::path given = text::PathFromUtf8(argument);
    std::error_code ec;
    if (fs::is_directory(given, ec)) {
      if (!leftOut || !leftOut(given)) SearchFolder(given, argument, leftOut, found);
    } else {
      found.push_back({given.lexically_normal(), std::nullopt});
    }
  }
  SortOnce(found);
  return found;
}

}  // namespace telso::analysis
