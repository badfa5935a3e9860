// The Qt half of the command-line tool.
//
// telso-oc-cli is built without Qt so that its own commands start without
// loading it; the commands that draw with Qt (and pictures only Qt's image
// readers know) are run by telso-oc-cli-qt from the same folder, which holds
// every command. HandOverToQtPart runs it with this process's own arguments:
// on POSIX systems in place of this process (execv, no shell), so it never
// returns when that works; on Windows as a child whose exit status it
// returns. When the Qt half cannot be started (not built, not installed
// beside the program, not executable) it returns kQtPartMissing, with the
// system's error number in `startError`, and changes nothing.
#pragma once

#include <filesystem>
#include <string_view>

namespace telso::cli {

inline constexpr int kQtPartMissing = -1;

// The executable beside the running one.
std::filesystem::path QtPartPath();

int HandOverToQtPart(char** argv, int* startError = nullptr);

// Reports that `command`, one of the Qt half's, cannot run because the Qt
// half did not start ("Cannot run file %s" and the reason beneath it);
// returns the exit status, 1.
int ReportQtPartMissing(std::string_view command, int startError);

}  // namespace telso::cli
