/*
 * Finds the companion program beside the running one, rebuilds the argument list around its path
 * and starts it, reporting a failed start as kQtPartMissing.
 */
#include "cli/QtPart.h"

#include "analysis/Settings.h"

#include <cstdio>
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

int HandOverToQtPart(char** argv) {
  // Kept in a named local because the argument list points into its buffer until the start.
  const std::string program = QtPartPath().string();
  std::vector<char*> arguments;
  arguments.push_back(const_cast<char*>(program.c_str()));
  // Skips argv[0], which the companion's path replaces: {cli, chart, f} becomes {path, chart, f}.
  for (char** a = argv + 1; *a != nullptr; ++a) arguments.push_back(*a);
  arguments.push_back(nullptr);
  // Whatever this process has buffered must come out before the other one's output.
  std::fflush(nullptr);
#ifdef _WIN32
  const intptr_t status = ::_spawnv(_P_WAIT, program.c_str(), arguments.data());
  return status < 0 ? kQtPartMissing : static_cast<int>(status);
#else
  ::execv(program.c_str(), arguments.data());
  // Reached only when execv fails.
  return kQtPartMissing;
#endif
}

}  // namespace telso::cli
