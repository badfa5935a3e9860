// Running telso-oc-cli as a program in the tests: a scratch folder per
// test, the program's exit status and both output streams.
#pragma once

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace telso::clitest {

namespace fs = std::filesystem;

inline const fs::path kFixtures = fs::path(TELSO_TEST_DATA_DIR) / "fixtures";

inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class CliTest : public ::testing::Test {
 protected:
  struct Run {
    int exitCode = -1;
    std::string out;
    std::string err;
  };

  // Runs the program with the C locale, so that the regional decimal
  // separator is the full stop unless the test says otherwise.
  Run RunCli(const std::vector<std::string>& args, const fs::path& program = TELSO_CLI_PATH,
             const std::string& environment = "LC_ALL=C") {
    std::string command = "env " + environment + " " + Quote(program.string());
    if (!workingDir_.empty()) command = "cd " + Quote(workingDir_.string()) + " && " + command;
    for (const auto& a : args) command += " " + Quote(a);
    command += " >" + Quote((dir_ / "out").string()) + " 2>" + Quote((dir_ / "err").string());
    const int status = std::system(command.c_str());
    Run run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(dir_ / "out");
    run.err = ReadAll(dir_ / "err");
    return run;
  }

  telso::test_support::TempDir temp_;
  fs::path dir_ = temp_.path();
  fs::path workingDir_;  // where the program runs; empty: the test's own
};

}  // namespace telso::clitest
