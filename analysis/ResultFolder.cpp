/*
 * Collects result files from one folder or from a list of arguments, as a list sorted by path.
 * Folders are walked by SearchFolder, which reports a failed walk as an entry with an error text
 * instead of throwing, and both public searches end in SortOnce.
 */
#include "analysis/ResultFolder.h"

#include <algorithm>
#include <system_error>

namespace telso::analysis {

namespace fs = std::filesystem;

namespace {

// Only the name is lowered, and only its ASCII letters, so the suffix must be given in lower case.
bool EndsWithInAnyCase(std::string_view name, std::string_view lowerSuffix) {
  if (name.size() < lowerSuffix.size()) return false;
  const std::string_view end = name.substr(name.size() - lowerSuffix.size());
  return std::equal(end.begin(), end.end(), lowerSuffix.begin(), [](char c, char lower) {
    return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == lower;
  });
}

void SearchFolder(const fs::path& folder, const std::string& shownName,
                  std::vector<FoundFile>& found) {
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && IsResultFileName(it->path().filename().string())) {
      found.push_back({it->path().lexically_normal(), std::nullopt});
    }
  }
  // An error ends the walk, but the files found before it stay in the list beside this entry.
  if (ec) found.push_back({folder.lexically_normal(), "Cannot read folder " + shownName});
}

void SortOnce(std::vector<FoundFile>& found) {
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) {
    return a.path.native() < b.path.native();
  });
  // unique drops only neighbours that are equal, so it needs the sort before it.
  found.erase(std::unique(found.begin(), found.end()), found.end());
}

}  // namespace

bool IsResultFileName(std::string_view fileName) {
  // The second ending has no dot, so both x.CRY and outcry match.
  return EndsWithInAnyCase(fileName, ".txt") || EndsWithInAnyCase(fileName, "cry");
}

std::vector<FoundFile> FindResultFiles(const fs::path& folder) {
  std::vector<FoundFile> found;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) SearchFolder(folder, folder.string(), found);
  SortOnce(found);
  return found;
}

std::vector<FoundFile> CollectResultFiles(const std::vector<std::string>& arguments) {
  std::vector<FoundFile> found;
  for (const std::string& argument : arguments) {
    const fs::path given(argument);
    std::error_code ec;
    if (fs::is_directory(given, ec)) {
      SearchFolder(given, argument, found);
    } else {
      // A file named outright is taken whatever its ending, and is not checked for existence here.
      found.push_back({given.lexically_normal(), std::nullopt});
    }
  }
  SortOnce(found);
  return found;
}

}  // namespace telso::analysis
