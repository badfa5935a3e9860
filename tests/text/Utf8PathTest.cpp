#include "core/text/Utf8Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace telso::text {
namespace {

TEST(Utf8Path, NamesRoundTripAndReachTheSameFile) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "telso-utf8-path-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // ASCII, Cyrillic (Windows-1251), Latin with accents (Windows-1252), CJK and
  // a letter outside the Basic Multilingual Plane: no one code page holds all.
  for (const std::string name :
       {"plain.txt", "Результаты OC.txt", "Müller é.txt", "試験.gif", "\xF0\x9F\x98\x80.bmp"}) {
    const std::filesystem::path path = PathFromUtf8(Utf8FromPath(dir) + "/" + name);
    EXPECT_EQ(Utf8FromPath(path.filename()), name);
    std::ofstream(path, std::ios::binary) << name;
  }
  int listed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, Utf8FromPath(entry.path().filename()));
    ++listed;
  }
  EXPECT_EQ(listed, 5);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace telso::text
