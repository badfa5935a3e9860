/*
 * Chooses the folder by what it finds on the disk. ResolveProgramDir takes the environment that
 * CurrentUserEnvironment can fill, looks for the menu entry, tries the executable's folder with a
 * real write, and otherwise goes to UserDataFolder. File system queries report through error codes
 * here, and CreateFolder alone turns a failure into an AnalysisError.
 */
#include "core/analysis/ProgramFolder.h"

#include "core/analysis/ResultFile.h"
#include "core/text/Utf8Path.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace telso::analysis {
namespace {

std::filesystem::path Variable(const char* name) {
#ifdef _WIN32
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide.c_str());
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
#else
  const char* value = std::getenv(name);
  return value == nullptr ? std::filesystem::path() : std::filesystem::path(value);
#endif
}

int ProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

void CreateFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The outcome is judged by whether the folder is there, so an existing one passes and a plain
  // file of that name fails.
  if (!std::filesystem::is_directory(folder, ec)) {
    throw AnalysisError("Cannot create folder " + text::Utf8FromPath(folder));
  }
}

}  // namespace

UserEnvironment CurrentUserEnvironment() {
#ifdef _WIN32
  return {Variable("APPDATA"), Variable("USERPROFILE")};
#else
  return {Variable("XDG_DATA_HOME"), Variable("HOME")};
#endif
}

std::filesystem::path UserDataFolder(const UserEnvironment& environment) {
  std::filesystem::path base = environment.dataHome;
  // An unset variable gives an empty path, which is not absolute, so it falls back on home just as
  // a relative one does.
  if (!base.is_absolute()) {
    if (!environment.home.is_absolute()) return {};
    base = environment.home / ".local" / "share";
  }
  return base / kUserDataFolderName;
}

bool IsWritableFolder(const std::filesystem::path& folder) {
  // A name no other program uses, nor another start of this one.
  static std::atomic<unsigned> attempt{0};
  const std::filesystem::path probe =
      folder / (".telso-oc-write-probe-" + std::to_string(ProcessId()) + "-" + std::to_string(attempt++));
  std::error_code ec;
  // A file that already bears the probe's name is left alone, since opening it would empty it and
  // the removal below would delete it.
  if (!std::filesystem::is_directory(folder, ec) || std::filesystem::exists(probe, ec)) return false;
  bool created = false;
  {
    // The block closes the stream before the removal, because Windows does not delete a file this
    // stream holds open.
    std::ofstream out(probe, std::ios::binary);
    created = static_cast<bool>(out);
  }
  std::filesystem::remove(probe, ec);
  return created;
}

std::filesystem::path ResolveProgramDir(const std::filesystem::path& executableDir,
                                        const UserEnvironment& environment) {
  std::error_code ec;
  const bool installed = std::filesystem::exists(executableDir / kInstalledMenuEntry, ec);
  // With the menu entry present the probe is skipped, so nothing is written beside an installed
  // program.
  if (!installed && IsWritableFolder(executableDir)) return executableDir;
  const std::filesystem::path user = UserDataFolder(environment);
  if (user.empty()) return executableDir;
  for (const char* sub : {"Data", "Results"}) CreateFolder(user / sub);
  return user;
}

}  // namespace telso::analysis
