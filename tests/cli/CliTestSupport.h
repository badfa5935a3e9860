// Running telso-oc-cli as a program in the tests: a scratch folder per
// test, the program's exit status and both output streams.
#pragma once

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
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("telso-cli-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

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

  fs::path dir_;
  fs::path workingDir_;  // where the program runs; empty: the test's own
};

}  // namespace telso::clitest
