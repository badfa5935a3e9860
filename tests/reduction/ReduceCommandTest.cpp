// telso-oc-cli reduce, run as the built program: it writes exactly what
// ReduceBitmapColours returns, and reports bad input and usage.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ReductionTestSupport.h"
#include "core/gif/ColourReduction.h"

namespace telso::gif::test {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector rather than an error, so the tests check the
// exit status before they compare an output file.
std::vector<std::uint8_t> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ReduceCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the name, hence the removal before each test.
    dir_ = fs::temp_directory_path() / ("telso-reduce-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // With the error code, a failed clean-up neither throws nor fails the test.
    fs::remove_all(dir_, ec);
  }
  // Exit status of the program with these arguments; standard error goes to err.txt.
  int Run(const std::string& arguments) {
    // The arguments go through the shell as they stand, so callers quote their own paths. The
    // redirection truncates err.txt on each run, so Err() speaks of the latest Run alone.
    const std::string command = std::string("'") + TELSO_CLI_PATH + "' reduce " + arguments + " 2>'" +
                                (dir_ / "err.txt").string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    // -1 matches no status expected here, so a run ended by a signal fails the test.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err() {
    const std::vector<std::uint8_t> bytes = ReadAll(dir_ / "err.txt");
    return {bytes.begin(), bytes.end()};
  }
  fs::path dir_;
};

// A 6 x 5 24-bit BMP file and the bitmap it holds.
std::unique_ptr<graphics::TBitmap> Fixture() {
  // All 30 pixels differ, since red follows x and green follows y. Only blue wraps: x = 5, y = 4
  // gives 400 % 256 = 144.
  return MakeBitmap(6, 5, graphics::pf24bit, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(200 - 30 * y),
               static_cast<std::uint8_t>((x * y * 20) % 256)};
  });
}

TEST_F(ReduceCommand, WritesTheReductionOfEveryMethod) {
  auto bitmap = Fixture();
  graphics::TMemoryStream file;
  bitmap->SaveToStream(file);
  WriteAll(dir_ / "in.bmp", file.Vector());

  const struct {
    const char* name;
    TReductionMethod method;
  } methods[] = {{"frequent", rmFrequentColours}, {"grey", rmGreyLevels},
                 {"boxsplit", rmBoxSplit},        {"fixed7x8x4", rmFixed7x8x4},
                 {"fixed6x6x6", rmFixed6x6x6},    {"pattern", rmChannelPattern}};
  for (const auto& m : methods) {
    const fs::path out = dir_ / (std::string(m.name) + ".bmp");
    ASSERT_EQ(Run("--method " + std::string(m.name) + " '" + (dir_ / "in.bmp").string() + "' -o '" +
                  out.string() + "'"),
              0)
        << m.name << ": " << Err();
    // The expected bytes come from the bitmap in memory, not from in.bmp, so a mistake in reading
    // the file would show up here as well.
    EXPECT_EQ(ReadAll(out), ReduceBitmapColours(*bitmap, graphics::pf8bit, m.method)->Vector()) << m.name;
  }
  // Must follow the loop, which writes the frequent.bmp compared with below.
  const fs::path byDefault = dir_ / "default.bmp";
  ASSERT_EQ(Run("'" + (dir_ / "in.bmp").string() + "' -o '" + byDefault.string() + "'"), 0) << Err();
  EXPECT_EQ(ReadAll(byDefault), ReadAll(dir_ / "frequent.bmp"));
}

TEST_F(ReduceCommand, ReportsBadInputAndUsage) {
  // The right signature, but five bytes end inside the 14-byte BMP file header.
  WriteAll(dir_ / "junk.bmp", {'B', 'M', 1, 2, 3});
  const std::string junk = "'" + (dir_ / "junk.bmp").string() + "'";
  const std::string out = "'" + (dir_ / "out.bmp").string() + "'";
  EXPECT_EQ(Run(junk + " -o " + out), 1);
  EXPECT_EQ(Err(), "Bitmap image is not valid.\n");
  EXPECT_FALSE(fs::exists(dir_ / "out.bmp"));

  EXPECT_EQ(Run("'" + (dir_ / "missing.bmp").string() + "' -o " + out), 1);
  EXPECT_NE(Err().find("missing.bmp"), std::string::npos);

  // Status 2 stands for wrong usage, here no output path; status 1 above is for input that cannot
  // be used.
  EXPECT_EQ(Run(junk), 2);
  // The junk file would give 1 if its content decided; 2 shows that the unknown method takes
  // precedence.
  EXPECT_EQ(Run("--method median " + junk + " -o " + out), 2);
  EXPECT_NE(Err().find("unknown method median"), std::string::npos);
  EXPECT_EQ(Run("-o " + out), 2);
}

}  // namespace
}  // namespace telso::gif::test
