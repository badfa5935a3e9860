// Loading and unscrambling a result file, and reading the record.
//
// A result file is a text record scrambled byte by byte (exclusive or) with a
// repeating 9-letter key. Loading normalises lone CR and lone LF to CR LF,
// cuts the text before its first NUL and refuses a text longer than the memo
// capacity; unscrambling pairs text byte p with key letter p mod 9 and cuts
// the output before its first NUL again. Lines are split at CR LF pairs only.
//
// Errors are AnalysisError with the message the user reads (UTF-8).
#pragma once

#include "core/analysis/AnalysisResult.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace telso::analysis {

// The user-facing failure of loading or analysing a record. what() is the
// message (UTF-8); cause() is the line the error report shows beneath it
// with the likely reason, told from what was read (core/analysis/FailureCause.h),
// or empty.
class AnalysisError : public std::runtime_error {
 public:
  explicit AnalysisError(const std::string& message, const std::string& cause = {})
      : std::runtime_error(message), cause_(cause) {}

  const char* cause() const noexcept { return cause_.what(); }

 private:
  std::runtime_error cause_;  // a string that copies without allocating, as exceptions must
};

inline constexpr std::size_t kMemoCapacity = 16u * 1024u * 1024u;  // characters
inline constexpr std::size_t kMaxLineLength = 4096;                // characters per record line

// Reads the file, normalises line breaks and cuts at the first NUL. The
// file is read in pieces and only as far as needed: reading stops at the
// first NUL, and a text that grows past kMemoCapacity is refused as soon as
// it does, so a huge file is never read whole. `file` is named in the
// message as given. Throws AnalysisError "Cannot open file %s" (also for
// anything but a regular file: a folder, a pipe, a device) or "Text exceeds
// memo capacity".
std::string LoadResultText(const std::filesystem::path& file);

// The memory form of LoadResultText: normalises the line breaks of a file's
// bytes and cuts at the first NUL. Throws "Text exceeds memo capacity".
std::string NormaliseLoadedText(std::string_view fileBytes);

// Unscrambles a loaded text with the key (repeated as often as needed) and
// cuts the result before its first NUL. No line-break normalisation.
// Throws std::invalid_argument for an empty key.
std::string UnscrambleText(std::string_view text, std::string_view key);

// Scrambles a plain record the way the test-taking program does; the
// inverse of UnscrambleText for texts without NUL results. Used by the
// sample generator and the tests.
std::string ScrambleText(std::string_view plain, std::string_view key);

// LoadResultText followed by UnscrambleText.
std::string DecodeResultFile(const std::filesystem::path& file, std::string_view key);

// NormaliseLoadedText followed by UnscrambleText.
std::string DecodeResultBytes(std::string_view fileBytes, std::string_view key);

// Analyses a plain record. decimalSeparator is the regional decimal separator
// used by the float conversion (line 9, line 10 and the time fields).
// Throws AnalysisError with the conversion messages.
AnalysisResult AnalyseRecord(std::string_view plainText, char decimalSeparator);

}  // namespace telso::analysis
