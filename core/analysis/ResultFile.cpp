#include "core/analysis/ResultFile.h"

#include "core/text/FileMessages.h"
#include "core/text/Utf8Path.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace telso::analysis {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr std::size_t kReadChunk = 64 * 1024;

// Builds the loaded text from a file's bytes piece by piece: lone CR and lone
// LF become CR LF, the text ends before the first NUL, and it may not grow
// past the memo capacity. A CR at the end of one piece waits for the next.
class LoadedTextBuilder {
 public:
  // False once the NUL has been met: the rest of the file does not matter.
  bool Append(std::string_view bytes) {
    for (const char c : bytes) {
      if (pendingCr_) {
        pendingCr_ = false;
        PutLineBreak();
        if (c == kLf) continue;
      }
      if (c == kCr) {
        pendingCr_ = true;
      } else if (c == kLf) {
        PutLineBreak();
      } else if (c == kNul) {
        return false;
      } else {
        Put(c);
      }
    }
    return true;
  }

  std::string Finish() {
    if (pendingCr_) {
      pendingCr_ = false;
      PutLineBreak();
    }
    return std::move(text_);
  }

 private:
  void Put(char c) {
    if (text_.size() >= kMemoCapacity) throw AnalysisError("Text exceeds memo capacity");
    text_.push_back(c);
  }
  void PutLineBreak() {
    Put(kCr);
    Put(kLf);
  }

  std::string text_;
  bool pendingCr_ = false;  // a CR was seen; whether an LF follows is not known yet
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Null unless `file` opens as a regular file. On POSIX systems the file is
// opened without waiting, so that a pipe or a device with no one at its
// other end cannot hold the reader for ever; then anything that is not a
// regular file is refused, and the reads wait as usual.
std::FILE* OpenForReading(const std::filesystem::path& file) {
#ifdef _WIN32
  return ::_wfopen(file.c_str(), L"rb");  // the wide name reaches every file
#else
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat info {};
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* stream = nullptr;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flags != -1 &&
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
    stream = ::fdopen(fd, "rb");
  }
  if (stream == nullptr) ::close(fd);
  return stream;
#endif
}

}  // namespace

std::string LoadResultText(const std::filesystem::path& file) {
  const std::string cannotOpen = text::CannotOpenFileMessage(text::Utf8FromPath(file));
  std::unique_ptr<std::FILE, FileCloser> stream(OpenForReading(file));
  if (!stream) throw AnalysisError(cannotOpen);

  LoadedTextBuilder builder;
  std::array<char, kReadChunk> chunk;
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), stream.get());
    // A folder opens on some systems but cannot be read: to the user it is a
    // file that cannot be opened.
    if (std::ferror(stream.get())) throw AnalysisError(cannotOpen);
    if (!builder.Append(std::string_view(chunk.data(), got)) || got < chunk.size()) break;
  }
  return builder.Finish();
}

std::string NormaliseLoadedText(std::string_view fileBytes) {
  LoadedTextBuilder builder;
  builder.Append(fileBytes);
  return builder.Finish();
}

std::string ScrambleText(std::string_view plain, std::string_view key) {
  if (key.empty()) throw std::invalid_argument("ScrambleText: empty key");
  // The key stream is the key repeated (L div K) + 1 times, always longer
  // than the text, so position p simply takes key letter p mod K.
  std::string out(plain.size(), kNul);
  for (std::size_t p = 0; p < plain.size(); ++p) {
    out[p] = static_cast<char>(plain[p] ^ key[p % key.size()]);
  }
  return out;
}

std::string UnscrambleText(std::string_view text, std::string_view key) {
  // Exclusive or is its own inverse; the buffer then ends before a NUL.
  std::string out = ScrambleText(text, key);
  const std::size_t nul = out.find(kNul);
  if (nul != std::string::npos) out.resize(nul);
  return out;
}

std::string DecodeResultFile(const std::filesystem::path& file, std::string_view key) {
  return UnscrambleText(LoadResultText(file), key);
}

std::string DecodeResultBytes(std::string_view fileBytes, std::string_view key) {
  return UnscrambleText(NormaliseLoadedText(fileBytes), key);
}

}  // namespace telso::analysis
