// The DataKey setting: the 9-letter key result files are scrambled with.
//
// It is read from `DataKey=` in telso-oc.ini in the program's folder. The
// file is a simple INI file: `key=value` lines, whitespace around key and
// value ignored, [section] headers ignored, lines starting with ';' or '#'
// are comments; the key name is matched without regard to letter case and
// the first DataKey entry counts. Without the file, or without the entry,
// the built-in default serves.
//
// Throws AnalysisError when the value is not exactly 9 lowercase Latin
// letters (the message names the file and the rule), or when the file
// exists but cannot be read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace telso::analysis {

inline constexpr std::string_view kDefaultDataKey = "qjvxkzmwp";
inline constexpr std::string_view kSettingsFileName = "telso-oc.ini";
inline constexpr std::size_t kDataKeyLength = 9;

std::string LoadDataKey(const std::filesystem::path& programDir);

// The folder of the running executable (from /proc/self/exe, on Windows
// from the module file name; the current folder where that cannot be read). For tools without a window.
std::filesystem::path RunningProgramDir();

// Throws AnalysisError "Invalid DataKey in <origin>: the key must be exactly
// 9 lowercase Latin letters (a to z)" unless the key is valid.
void ValidateDataKey(std::string_view key, std::string_view origin);

// The key given on a command line (validated, `origin` naming the option),
// or else the setting of programDir.
std::string ResolveDataKey(const std::optional<std::string>& givenKey, std::string_view origin,
                           const std::filesystem::path& programDir);

}  // namespace telso::analysis
