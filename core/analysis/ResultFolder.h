// Finding result files in folders, the way the Data dialog lists them.
//
// A result file is a regular file whose name ends in ".txt" or in "cry" (the
// dialog's patterns "*.TXT;*CRY"), in any letter case. Folders are searched
// recursively; linked folders are not followed, so a link cannot lead the
// search in circles; linked files are taken. The list comes back sorted by
// path (byte order) with every file once, however it was reached: named
// twice, by an absolute and a relative spelling, or through a link (the
// first in order stays).
//
// Nothing here throws for a missing or unreadable folder: a folder that
// cannot be read, named or found at any depth, is listed as an entry with
// an error message instead, so that it is reported by name.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telso::analysis {

// Whether a file name (the name only, no folder) is one the Data dialog lists.
bool IsResultFileName(std::string_view fileName);

// A file to read, or a folder that could not be searched (error set,
// "Cannot read folder <folder as given, or as found under it>").
struct FoundFile {
  std::filesystem::path path;  // lexically normal, as found
  std::optional<std::string> error;

  friend bool operator==(const FoundFile&, const FoundFile&) = default;
};

// Every result file under `folder` (recursively). A folder that does not
// exist gives an empty list.
std::vector<FoundFile> FindResultFiles(const std::filesystem::path& folder);

// The files named on a command line: a folder gives the result files under
// it, anything else is taken as a file whatever its name (a missing one fails
// when it is read).
std::vector<FoundFile> CollectResultFiles(const std::vector<std::string>& arguments);
// Whether a search leaves out a file or folder it meets (by its path as
// found).
using LeftOut = std::function<bool(const std::filesystem::path&)>;

// The same, leaving out every file and folder a search meets for which
// `leftOut` holds; a folder named in `arguments` for which it holds is not
// searched. Files named in `arguments` are taken all the same.
std::vector<FoundFile> CollectResultFiles(const std::vector<std::string>& arguments, const LeftOut& leftOut);

}  // namespace telso::analysis
