/*
 * Finds the scrambling key, either from a caller's option or from the settings file, and validates
 * it before handing it out. ResolveDataKey lets a given key win and otherwise calls LoadDataKey,
 * which scans the file line by line and returns at the first matching entry. RunningProgramDir
 * supplies a folder that can be passed to either. Nothing is cached, so each load reads the file
 * again.
 */
#include "core/analysis/Settings.h"

#include "core/analysis/ResultFile.h"
#include "core/text/Utf8Path.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace telso::analysis {

namespace {

constexpr std::string_view kDataKeyEntry = "DataKey";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Including '\r' lets files with CR LF line ends work, since lines are split at '\n' alone.
constexpr std::string_view kWhitespace = " \t\r\n\f\v";

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos) return {};
  const std::size_t last = s.find_last_not_of(kWhitespace);
  return s.substr(first, last - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// The message spells out the 9, so it must change together with kDataKeyLength.
void ValidateDataKey(std::string_view key, std::string_view origin) {
  const bool valid = key.size() == kDataKeyLength &&
                     std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  if (!valid) {
    throw AnalysisError("Invalid DataKey in " + std::string(origin) +
                        ": the key must be exactly 9 lowercase Latin letters (a to z)");
  }
}

std::string LoadDataKey(const std::filesystem::path& programDir) {
  const std::filesystem::path file = programDir / kSettingsFileName;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::string(kDefaultDataKey);

  std::ifstream in(file, std::ios::binary);
  // On some platforms a directory opens as a stream and fails only on reading, hence the separate
  // test.
  if (!in || std::filesystem::is_directory(file, ec)) {
    throw AnalysisError("Cannot read settings file " + text::Utf8FromPath(file));
  }
  std::ostringstream content;
  content << in.rdbuf();

  // `rest` and every `line` are views into the buffer of `content`, which must stay unchanged
  // while they are in use.
  std::string_view rest = content.view();
  // Left in place, the mark would become part of the first line's key name and an entry there
  // would not match.
  if (rest.substr(0, kUtf8Bom.size()) == kUtf8Bom) rest.remove_prefix(kUtf8Bom.size());
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = Trim(rest.substr(0, end));
    // The last line may lack a newline: with 9 characters left, `end` is 9 and the prefix removed
    // is min(10, 9) = 9, never past the end.
    rest.remove_prefix(std::min(end + 1, rest.size()));

    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (!EqualsIgnoringCase(Trim(line.substr(0, equals)), kDataKeyEntry)) continue;

    // Everything after the first '=' is the value, so a trailing "; note" belongs to it and makes
    // the key invalid.
    const std::string key(Trim(line.substr(equals + 1)));
    // An invalid or empty first entry throws; neither a later entry nor the default replaces it.
    ValidateDataKey(key, text::Utf8FromPath(file));
    return key;
  }
  return std::string(kDefaultDataKey);
}

std::filesystem::path RunningProgramDir() {
#ifdef _WIN32
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (length == 0) return std::filesystem::current_path();
    // On truncation the call returns the full buffer size, so only a smaller length means a
    // complete path. Otherwise the buffer doubles and the call is repeated.
    if (length < exe.size()) {
      exe.resize(length);
      return std::filesystem::path(exe).parent_path();
    }
    exe.resize(exe.size() * 2);
  }
#else
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::current_path() : exe.parent_path();
#endif
}

std::string ResolveDataKey(const std::optional<std::string>& givenKey, std::string_view origin,
                           const std::filesystem::path& programDir) {
  // With a given key the settings file is not touched, so a broken file does not matter then.
  if (!givenKey) return LoadDataKey(programDir);
  ValidateDataKey(*givenKey, origin);
  return *givenKey;
}

}  // namespace telso::analysis
