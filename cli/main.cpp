// telso-oc-cli: the analyser's core without a window.
#include "cli/Command.h"

#include <algorithm>
#include <exception>
#include <iostream>

namespace telso::cli {

std::vector<CommandInfo>& Commands() {
  static std::vector<CommandInfo> commands;
  return commands;
}

CommandRegistrar::CommandRegistrar(std::string name, std::string usage, CommandFunction run) {
  Commands().push_back({std::move(name), std::move(usage), std::move(run)});
}

}  // namespace telso::cli

namespace {

void PrintUsage(std::ostream& out) {
  auto commands = telso::cli::Commands();
  std::sort(commands.begin(), commands.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  out << "usage: telso-oc-cli <command> [options]\n\ncommands:\n";
  for (const auto& c : commands) out << "  telso-oc-cli " << c.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(std::cerr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  for (const auto& command : telso::cli::Commands()) {
    if (command.name != name) continue;
    telso::cli::Arguments args(argv + 2, argv + argc);
    try {
      return command.run(args);
    } catch (const telso::cli::UsageError& e) {
      std::cerr << "telso-oc-cli " << name << ": " << e.what() << "\n"
                << "usage: telso-oc-cli " << command.usage << "\n";
      return 2;
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "telso-oc-cli: unknown command '" << name << "'\n";
  PrintUsage(std::cerr);
  return 2;
}
