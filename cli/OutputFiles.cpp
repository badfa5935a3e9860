#include "cli/OutputFiles.h"

#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Utf8Path.h"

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
  if (fs::is_symlink(output, ec)) return false;
  return fs::equivalent(output, input, ec) && !ec;
#else
  struct stat entry {};
  struct stat read {};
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
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  constexpr rlim_t kMost = 1 << 20;
  return static_cast<std::size_t>(limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMost ? kMost
                                                                                            : limit.rlim_cur);
#endif
}

}  // namespace telso::cli
