// Where the window keeps its files: the folders Data and Results and the
// settings file telso-oc.ini.
//
// That is the executable's own folder in the portable layout, where the
// program, Data, Results and the settings sit side by side (a build's bin/,
// a copied folder). An installed program keeps them in the user's data
// folder instead, $XDG_DATA_HOME/TELSO.OC.An, or ~/.local/share/TELSO.OC.An
// where XDG_DATA_HOME is unset, empty or not an absolute path (on Windows
// under %APPDATA%); that folder and its Data and Results are created on the
// first start that needs them. The program counts as installed when its
// own folder is not writable (/usr/bin), and also when its menu entry lies
// beside it as an installation puts it, in ../share/applications (an
// installation into the user's own ~/.local, or the administrator's start
// of the one in /usr, whose folders are writable to them).
#pragma once

#include <filesystem>
#include <string_view>

namespace telso::analysis {

inline constexpr std::string_view kUserDataFolderName = "TELSO.OC.An";
// The installed menu entry, relative to the executable's folder.
inline constexpr std::string_view kInstalledMenuEntry = "../share/applications/telso-oc.desktop";

// The environment the user's data folder is found from.
struct UserEnvironment {
  std::filesystem::path dataHome;  // XDG_DATA_HOME (on Windows APPDATA); empty when unset
  std::filesystem::path home;      // HOME; empty when unset
};

UserEnvironment CurrentUserEnvironment();

// The user's data folder of the program; empty when the environment names
// no absolute folder for it.
std::filesystem::path UserDataFolder(const UserEnvironment& environment);

// Whether a file can be created in `folder`, found out by creating one and
// removing it again (file modes alone do not tell: read-only mounts, access
// lists, the administrator).
bool IsWritableFolder(const std::filesystem::path& folder);

// The program's folder as the window uses it (without a trailing
// separator): `executableDir` in the portable layout, or when there is no
// user data folder to go to; installed, the user's data folder, with Data
// and Results created in it where missing. Throws AnalysisError "Cannot create folder
// <name>" when one of those cannot be made.
std::filesystem::path ResolveProgramDir(const std::filesystem::path& executableDir,
                                        const UserEnvironment& environment);

}  // namespace telso::analysis
