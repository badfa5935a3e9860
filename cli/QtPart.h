// The Qt half of the command-line tool.
//
// telso-oc-cli is built without Qt so that its own commands start without
// loading it; the commands that draw with Qt (and pictures only Qt's image
// readers know) are run by telso-oc-cli-qt from the same folder, which holds
// every command. HandOverToQtPart runs it with this process's own arguments:
// on POSIX systems in place of this process (execv, no shell), so it never
// returns when that works; on Windows as a child whose exit status it
// returns. When the Qt half cannot be started (not built, not installed
// beside the program) it returns kQtPartMissing and changes nothing.
#pragma once

#include <filesystem>

namespace telso::cli {

inline constexpr int kQtPartMissing = -1;

// The executable beside the running one.
std::filesystem::path QtPartPath();

int HandOverToQtPart(char** argv);

}  // namespace telso::cli
