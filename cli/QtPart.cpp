/*
 * Starts the sibling program with the caller's arguments, or words the error number saved from a
 * failed start as a report; both work out the path afresh from the running program's folder, so
 * they name the same file.
 */
#include "cli/QtPart.h"

#include "cli/CommandLine.h"
#include "core/analysis/Settings.h"
#include "core/text/Utf8Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace telso::cli {

std::filesystem::path QtPartPath() {
#ifdef _WIN32
  return analysis::RunningProgramDir() / "telso-oc-cli-qt.exe";
#else
  return analysis::RunningProgramDir() / "telso-oc-cli-qt";
#endif
}

int HandOverToQtPart(char** argv, int* startError) {
  const std::string program = QtPartPath().string();
  std::vector<char*> arguments;
  // The cast only fits the call's parameter type; the pointer is into `program`, which must stay
  // alive and unchanged until the call.
  arguments.push_back(const_cast<char*>(program.c_str()));
  // Copying starts after argv[0] and stops at the closing null: {"tool", "chart", "a"} becomes
  // {program path, "chart", "a"}.
  for (char** a = argv + 1; *a != nullptr; ++a) arguments.push_back(*a);
  arguments.push_back(nullptr);
  // Whatever this process has buffered must come out before the other one's output.
  std::fflush(nullptr);
#ifdef _WIN32
  const intptr_t status = ::_spawnv(_P_WAIT, program.c_str(), arguments.data());
  if (status >= 0) return static_cast<int>(status);
#else
  ::execv(program.c_str(), arguments.data());
#endif
  // On POSIX this is reached only after execv has failed; errno is saved before another call can
  // change it.
  if (startError != nullptr) *startError = errno;
  return kQtPartMissing;
}

int ReportQtPartMissing(std::string_view command, int startError) {
  std::string reason;
  switch (startError) {
    case ENOENT: reason = "the file does not exist"; break;
    case EACCES:
    case EPERM: reason = "the file may not be run (permission denied)"; break;
    case ENOEXEC: reason = "the file is not a program for this system"; break;
    default: reason = std::strerror(startError);
  }
  const std::string program = QtPartPath().filename().string();
  return ReportFailure("Cannot run file " + text::Utf8FromPath(QtPartPath()), {},
                       "The command " + std::string(command) + " is run by " + program +
                           " beside this program, and " + reason + ".");
}

}  // namespace telso::cli
