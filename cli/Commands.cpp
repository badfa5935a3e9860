#include "cli/Command.h"
#include "cli/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

namespace telso::cli {

namespace {

void PrintUsage(std::FILE* out) {
  auto commands = Commands();
  std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::string text = "usage: telso-oc-cli <command> [options]\n\ncommands:\n";
  for (const auto& c : commands) text += "  telso-oc-cli " + c.usage + "\n";
#ifdef _WIN32
  text += "\nThe PDF commands (protocol, and batch with --pdf or --pdf-book) run in the Linux build only.\n";
#endif
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

std::vector<CommandInfo>& Commands() {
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
    WriteStandardError("telso-oc-cli: unknown command '" + name + "'\n");
    PrintUsage(stderr);
    return 2;
  }
  const Arguments args(argv + 2, argv + argc);
  try {
    return command->run(args);
  } catch (const UsageError& e) {
    WriteStandardError("telso-oc-cli " + name + ": " + e.what() + "\n" + "usage: telso-oc-cli " +
                       command->usage + "\n");
    return 2;
  } catch (const std::exception& e) {
    return ReportException(e);
  }
}

}  // namespace telso::cli
