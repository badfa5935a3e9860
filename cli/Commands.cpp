/*
 * Keeps the table of commands and runs the one named by the first argument. CommandRegistrar
 * objects, such as the static one of the gif command, fill the table as they are constructed.
 * RunCommandLine then looks the name up, passes on the remaining arguments and turns exceptions
 * into a message and an exit code.
 */
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/QtCommands.h"
#include "core/text/ErrorText.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace telso::cli {

namespace {

// Every command, those of the Qt half too where this program has not got them.
void PrintUsage(std::FILE* out) {
  std::vector<std::pair<std::string, std::string>> commands;
  for (const auto& c : Commands()) commands.emplace_back(c.name, c.usage);
  for (const std::string_view usage : kQtCommandUsages) {
    // A command that registered itself is already in the list, so its Qt usage is skipped and no
    // name appears twice.
    if (FindCommand(UsageName(usage)) == nullptr) commands.emplace_back(UsageName(usage), usage);
  }
  std::sort(commands.begin(), commands.end());
  std::string text = "usage: telso-oc-cli <command> [options]\n\ncommands:\n";
  for (const auto& c : commands) text += "  telso-oc-cli " + c.second + "\n";
#ifdef _WIN32
  text += "\nThe PDF commands (protocol, and batch with --pdf or --pdf-book) run in the Linux build only.\n";
#endif
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

std::vector<CommandInfo>& Commands() {
  // Built on the first call, so a registrar in another source file may run before this file's own
  // statics are initialised. Adding a command may move the elements, which ends the pointers
  // FindCommand has returned.
  static std::vector<CommandInfo> commands;
  return commands;
}

CommandRegistrar::CommandRegistrar(std::string name, std::string usage, CommandFunction run) {
  Commands().push_back({std::move(name), std::move(usage), std::move(run)});
}

const CommandInfo* FindCommand(std::string_view name) {
  for (const auto& command : Commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

int RunCommandLine(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(stdout);
    return 0;
  }
  const CommandInfo* command = FindCommand(name);
  if (command == nullptr) {
    WriteStandardError("telso-oc-cli: unknown command '" + text::VisibleText(name) + "'\n");
    PrintUsage(stderr);
    return 2;
  }
  // Skips the program and command names; with argc 2 the list is empty.
  const Arguments args(argv + 2, argv + argc);
  try {
    return command->run(args);
  } catch (const UsageError& e) {
    WriteStandardError("telso-oc-cli " + name + ": " + text::VisibleText(e.what()) + "\n" +
                       "usage: telso-oc-cli " + command->usage + "\n");
    return 2;
  } catch (const std::exception& e) {
    return ReportException(e);
  }
}

}  // namespace telso::cli
