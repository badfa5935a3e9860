// Subcommands of telso-oc-cli. Each subcommand lives in its own
// <Name>Command.cpp and registers itself with a static CommandRegistrar:
// those in cli/ in both executables, those in qt/cli/ (which draw with Qt)
// only in telso-oc-cli-qt.
//
// A command gets its arguments without the program and subcommand names and
// returns the exit status: 0 success, 1 failure (message on standard error),
// 2 usage error. UsageError thrown from a command also gives 2.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace telso::cli {

using Arguments = std::vector<std::string>;
using CommandFunction = std::function<int(const Arguments&)>;

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandInfo {
  std::string name;
  std::string usage;  // one line, e.g. "report [--key KEY] FILE"
  CommandFunction run;
};

std::vector<CommandInfo>& Commands();
// The registered command of that name; null when there is none.
const CommandInfo* FindCommand(std::string_view name);

// The whole run of a program: argv[1] names the command ("--help", "-h" or
// "help" list them all on standard output; no name lists them on standard
// error and gives 2); returns the exit status.
int RunCommandLine(int argc, char** argv);

struct CommandRegistrar {
  CommandRegistrar(std::string name, std::string usage, CommandFunction run);
};

}  // namespace telso::cli
