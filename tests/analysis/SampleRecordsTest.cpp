#include "core/analysis/RecordLines.h"
#include "core/analysis/ResultFile.h"
#include "core/analysis/SampleRecords.h"
#include "core/text/Cp1251.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace telso::analysis {
namespace {

using telso::test_support::TempDir;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SampleRecords, NoPlainByteMeetsItsOwnKeyLetterForAnyKeyLetters) {
  // Repeated letters from both ends of the alphabet and runs of neighbouring letters show that the
  // samples do not merely happen to suit one key.
  for (const std::string key : {"qjvxkzmwp", "aaaaaaaaa", "zzzzzzzzz", "abcdefghi", "rstuvwxyz"}) {
    for (const SampleFile& f : MakeSampleResultFiles(key)) {
      SCOPED_TRACE(key + " " + f.name);
      for (std::size_t p = 0; p < f.plain.size(); ++p) {
        // Equal bytes would XOR to NUL, and loading would cut the text there.
        ASSERT_NE(f.plain[p], key[p % key.size()]) << "position " << p;
      }
      EXPECT_EQ(f.bytes.find('\0'), std::string::npos);
      EXPECT_EQ(DecodeResultBytes(f.bytes, key), f.plain);
    }
  }
}

TEST(SampleRecords, AreRealisticRecordsWithOneWrongAnswerAndACryFile) {
  const auto files = MakeSampleResultFiles("qjvxkzmwp");
  ASSERT_GE(files.size(), 3u);
  bool someRed = false;
  bool someAllGreen = false;
  std::set<std::string> tags;
  int cry = 0;
  for (const SampleFile& f : files) {
    SCOPED_TRACE(f.name);
    if (f.name.ends_with(".cry")) ++cry;
    const AnalysisResult r = AnalyseRecord(f.plain, ',');
    tags.insert(r.recordTag);
    EXPECT_TRUE(f.name.starts_with(r.recordTag));
    int red = 0;
    // Red marks a wrong answer; over the whole set there must be a file with one and a file
    // without.
    for (const TaskPoint& p : r.points) red += p.colour == clRed ? 1 : 0;
    someRed = someRed || red > 0;
    someAllGreen = someAllGreen || red == 0;
    EXPECT_GT(r.sd, 0.0);
    // Russian texts: the report's first line is Cyrillic in Windows-1251.
    EXPECT_NE(text::Cp1251ToUtf8(r.report[0]).find("Оперативный счет"), std::string::npos);
    // The times need the comma: with a full stop the record does not open.
    EXPECT_THROW(AnalyseRecord(f.plain, '.'), AnalysisError);
  }
  // Equal counts mean that no two files share a tag.
  EXPECT_EQ(tags.size(), files.size());
  EXPECT_EQ(cry, 1);
  EXPECT_TRUE(someRed);
  EXPECT_TRUE(someAllGreen);
}

TEST(SampleRecords, TaskRowsKeepTheColumns) {
  const SampleFile f = MakeSampleResultFiles("qjvxkzmwp").front();
  const RecordLines lines(f.plain);
  for (std::size_t row = 12; row <= 16; ++row) {
    const std::string_view line = lines.Line(row);
    EXPECT_EQ(line.size(), 44u);
    EXPECT_NE(RecordField(line, 6, 1), " ");   // answer ends at column 6
    EXPECT_NE(RecordField(line, 23, 1), " ");  // key ends at column 23
    EXPECT_NE(RecordField(line, 44, 1), " ");  // time ends at column 44
  }
}

TEST(SampleRecords, WrittenFilesDecodeAndReplaceOldOnes) {
  TempDir dir;
  const auto files = MakeSampleResultFiles("qjvxkzmwp");
  // An old file of 100000 bytes: if writing did not truncate it, leftover letters would follow the
  // new content and the comparison would fail.
  dir.Write(files[0].name, std::string(100000, 'x'));
  WriteSampleResultFiles(dir.path(), "qjvxkzmwp");
  for (const SampleFile& f : files) {
    EXPECT_EQ(ReadAll(dir.path() / f.name), f.bytes);
    EXPECT_EQ(DecodeResultFile(dir.path() / f.name, "qjvxkzmwp"), f.plain);
  }
}

TEST(SampleRecords, UnwritableFolderIsACreateError) {
  TempDir dir;
  const auto missing = dir.path() / "no-such-folder";
  try {
    WriteSampleResultFiles(missing, "qjvxkzmwp");
    FAIL();
  } catch (const AnalysisError& e) {
    // rfind with position 0 tests for a prefix; the file name after the folder is left open.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file " + missing.string(), 0), 0u);
  }
}

}  // namespace
}  // namespace telso::analysis
