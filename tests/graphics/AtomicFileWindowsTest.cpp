// The atomic writer on Windows: what it saves is an ordinary file under its
// name, not the hidden temporary file it was written as.
#include "core/graphics/AtomicFile.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace telso::graphics {
namespace {

namespace fs = std::filesystem;

// The name ends up in the test's name and in its folder's name, so it must be unique among the
// ways and hold only characters that GoogleTest accepts there.
struct SaveWay {
  const char* name;
  std::function<void(const fs::path& file)> save;
};

void Put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

class AtomicFileAttributesTest : public ::testing::TestWithParam<SaveWay> {
 protected:
  // The process id keeps runs at the same time apart, and the first removal clears what an earlier
  // run with the same id left. ClaimedName needs this empty folder, since it claims a name only
  // when it is free.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("telso-atomic-attributes-" + std::string(GetParam().name) + "-" +
                                        std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_P(AtomicFileAttributesTest, SavedFilesAreNeitherHiddenNorTemporary) {
  const fs::path file = dir_ / "Иванова 試験.gif";
  GetParam().save(file);
  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the mask check below would blame the hidden flag
  // for a file that is merely missing.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY), 0u) << std::hex << attributes;
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes");
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AtomicFileAttributesTest,
    ::testing::Values(
        SaveWay{"New", [](const fs::path& file) { WriteFileAtomically(file, std::string_view("bytes")); }},
        SaveWay{"Replacing",
                [](const fs::path& file) {
                  Put(file, "old");
                  WriteFileAtomically(file, std::string_view("bytes"));
                }},
        SaveWay{"ClaimedName",
                [](const fs::path& file) {
                  AtomicFile claim(AtomicFile::InFolder{file.parent_path()}, AtomicFile::Sync::kByCaller);
                  claim.Write(std::string_view("bytes"));
                  // ASSERT_TRUE leaves only this lambda. After a refused claim the test body still
                  // goes on, and stops at its attributes check if no file is there.
                  ASSERT_TRUE(claim.CommitIfFree(file));
                }}),
    [](const ::testing::TestParamInfo<SaveWay>& way) { return std::string(way.param.name); });

}  // namespace
}  // namespace telso::graphics
