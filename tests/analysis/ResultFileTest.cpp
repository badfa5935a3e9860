#include "core/analysis/RecordLines.h"
#include "core/analysis/ResultFile.h"

#include "core/text/Utf8Path.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace telso::analysis {
namespace {

using telso::test_support::TempDir;

// Nine letters, so the byte at position p meets letter p % 9; the expected values below are worked
// out from these letters.
constexpr std::string_view kKey = "qjvxkzmwp";

struct LoadCase {
  const char* name;
  std::string fileBytes;
  std::string loaded;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class Loading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Loading, NormalisesLineBreaksAndCutsAtNul) {
  EXPECT_EQ(NormaliseLoadedText(GetParam().fileBytes), GetParam().loaded);
}

// Runs the same table through a real file, so reading in pieces cannot come to differ from
// normalising a string in memory.
TEST_P(Loading, FileGivesTheSameTextAsMemory) {
  TempDir dir;
  EXPECT_EQ(LoadResultText(dir.Write("r.txt", GetParam().fileBytes)), GetParam().loaded);
}

// A CR pairs with an LF right after it and is otherwise a break of its own: CR CR LF is a lone CR
// plus a pair and becomes two breaks. Inputs holding a NUL state their length, because a string
// built from the bare literal would end there.
INSTANTIATE_TEST_SUITE_P(
    Table, Loading,
    ::testing::Values(LoadCase{"empty", "", ""}, LoadCase{"crlf_kept", "a\r\nb\r\n", "a\r\nb\r\n"},
                      LoadCase{"lone_lf", "a\nb", "a\r\nb"}, LoadCase{"lone_cr", "a\rb", "a\r\nb"},
                      LoadCase{"lf_cr_is_two_breaks", "a\n\rb", "a\r\n\r\nb"},
                      LoadCase{"cr_cr_lf", "\r\r\n", "\r\n\r\n"}, LoadCase{"cr_at_end", "ab\r", "ab\r\n"},
                      LoadCase{"lf_at_start", "\nab", "\r\nab"},
                      LoadCase{"nul_cuts", std::string("ab\0cd\n", 6), "ab"},
                      LoadCase{"nul_first", std::string("\0abc", 4), ""},
                      LoadCase{"cr_before_nul_still_expands", std::string("ab\r\0cd", 6), "ab\r\n"},
                      LoadCase{"high_bytes_untouched", "\xC0\xFF\x98\x7F", "\xC0\xFF\x98\x7F"}));

TEST(Loading, CrAtTheEndOfAReadPieceStillPairsWithTheNextLf) {
  // The file is read in pieces of 64 KiB; a CR LF pair that straddles two
  // pieces stays one line break.
  std::string bytes(64 * 1024 - 1, 'a');
  // After 65535 letters the CR is the last byte of the first piece and the LF the first byte of
  // the second. The LF after b stands alone and expands.
  bytes += "\r\nb\n";
  std::string expected(64 * 1024 - 1, 'a');
  expected += "\r\nb\r\n";
  TempDir dir;
  EXPECT_EQ(LoadResultText(dir.Write("r.txt", bytes)), expected);
}

TEST(Loading, OnlyRegularFilesCanBeOpened) {
  TempDir dir;
  std::vector<std::filesystem::path> refused = {dir.path() / "missing.txt", dir.path()};
#ifndef _WIN32
  // A pipe nobody writes to would hold an ordinary open for ever; a device
  // could give bytes without end.
  const auto pipe = dir.path() / "pipe.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  refused.push_back(pipe);
  refused.emplace_back("/dev/zero");
#endif
  for (const auto& path : refused) {
    try {
      LoadResultText(path);
      FAIL() << path;
    } catch (const AnalysisError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file " + path.string());
    }
  }
}

TEST(Loading, NamesBeyondOneCodePageAreReadAndNamedInUtf8) {
  TempDir dir;
  // Cyrillic and CJK letters never share one Windows ANSI code page.
  const std::string folder = text::Utf8FromPath(dir.path());
  const std::filesystem::path file = text::PathFromUtf8(folder + "/Иванова 試験.txt");
  {
    // The inner block closes the stream, so the bytes are in the file before it is loaded.
    std::ofstream out(file, std::ios::binary);
    out << "a\nb";
  }
  EXPECT_EQ(LoadResultText(file), "a\r\nb");
  try {
    LoadResultText(text::PathFromUtf8(folder + "/Нет 無.txt"));
    FAIL();
  } catch (const AnalysisError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file " + folder + "/Нет 無.txt");
  }
}

// Capacity counts the text after normalisation: lone line breaks double.
struct CapacityCase {
  const char* name;
  std::size_t plainBytes;
  // Each of these takes one byte in the file but two characters in the loaded text.
  std::size_t loneLfs;
  bool fits;
};

void PrintTo(const CapacityCase& c, std::ostream* os) { *os << c.name; }

class Capacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(Capacity, RefusesTextsLongerThanTheMemo) {
  const CapacityCase& c = GetParam();
  std::string bytes(c.plainBytes, 'a');
  bytes.append(c.loneLfs, '\n');
  TempDir dir;
  const auto file = dir.Write("big.txt", bytes);
  if (c.fits) {
    EXPECT_EQ(LoadResultText(file).size(), c.plainBytes + 2 * c.loneLfs);
  } else {
    EXPECT_THROW(
        {
          try {
            LoadResultText(file);
          } catch (const AnalysisError& e) {
            // Checks the message, then throws on so that EXPECT_THROW still sees the exception.
            EXPECT_STREQ(e.what(), "Text exceeds memo capacity");
            throw;
          }
        },
        AnalysisError);
  }
}

// For a capacity of N, N - 2 letters and one LF load as exactly N characters, N - 1 letters and
// one LF as N + 1. The last case comes to 1 + 2 * (N / 2), one over for an even N, from a file of
// about half that size.
INSTANTIATE_TEST_SUITE_P(Table, Capacity,
                         ::testing::Values(CapacityCase{"exactly_full", kMemoCapacity, 0, true},
                                           CapacityCase{"one_over", kMemoCapacity + 1, 0, false},
                                           CapacityCase{"full_after_expansion", kMemoCapacity - 2, 1, true},
                                           CapacityCase{"over_after_expansion", kMemoCapacity - 1, 1, false},
                                           CapacityCase{"half_size_all_lone_lf", 1, kMemoCapacity / 2,
                                                        false}));

TEST(Capacity, AHugeFileCutEarlyByNulIsFine) {
  // A sparse file of 4 GiB whose text ends at the first NUL after "abc":
  // only what is needed is read.
  TempDir dir;
  const auto file = dir.Write("sparse.txt", "abc");
  // Growing a file fills it with zero bytes, so the fourth byte is already NUL. The ull suffix
  // keeps the product out of 32-bit int, where it would overflow.
  std::filesystem::resize_file(file, 4ull * 1024 * 1024 * 1024);
  EXPECT_EQ(LoadResultText(file), "abc");
}

TEST(Unscramble, PairsEveryByteWithTheRepeatingKeyAcrossLines) {
  const std::string plain = "Line one\r\nLine two\r\n3";
  const std::string scrambled = ScrambleText(plain, kKey);
  ASSERT_EQ(scrambled.size(), plain.size());
  EXPECT_EQ(static_cast<char>(scrambled[0] ^ 'q'), 'L');
  EXPECT_EQ(static_cast<char>(scrambled[9] ^ 'q'), '\n');  // tenth byte: first key letter again
  EXPECT_EQ(UnscrambleText(scrambled, kKey), plain);
}

// Lengths of none, one and two whole keys, and one letter either side of the first. Upper-case
// letters XORed with lower-case ones keep bit 0x20 set, so no NUL arises to cut the text.
TEST(Unscramble, TextsOfWholeKeyLengthsNeedNoExtraCare) {
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{9}, std::size_t{18}, std::size_t{8}, std::size_t{10}}) {
    const std::string plain = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ").substr(0, length);
    EXPECT_EQ(UnscrambleText(ScrambleText(plain, kKey), kKey), plain) << length;
  }
}

// 0x30 ^ 'q' is 0x41, then 'j' ^ 'j' is 0: the text ends there and the last byte is dropped.
TEST(Unscramble, CutsAtTheFirstNulItProduces) {
  // 'j' is the second key letter: the plain 'j' scrambles to NUL.
  EXPECT_EQ(UnscrambleText("\x30j\x31", kKey), "\x41");
  std::string scrambled = ScrambleText("AjB", kKey);
  // Scrambling does not cut: the NUL stays in the string as its second byte.
  EXPECT_EQ(scrambled[1], '\0');
}

TEST(Decode, LoneLineBreakInTheFileShiftsTheKeyForTheRest) {
  const std::string plain = "ABCDEFGHIJ";
  std::string bytes = ScrambleText(plain, kKey);
  // A scrambled lone LF after the third byte: loading expands it to two
  // characters, so the bytes after it meet the key one letter later.
  bytes.insert(3, "\n");
  std::string expected = "ABC";
  expected += static_cast<char>('\r' ^ kKey[3]);
  expected += static_cast<char>('\n' ^ kKey[4]);
  // The inserted LF and the CR added to it put these bytes two places beyond where they were
  // scrambled. 'D' was XORed with 'x' and now meets 'z', which gives 'F'.
  for (std::size_t i = 3; i < plain.size(); ++i) {
    expected += static_cast<char>(plain[i] ^ kKey[i % 9] ^ kKey[(i + 2) % 9]);
  }
  EXPECT_EQ(DecodeResultBytes(bytes, kKey), expected);
}

TEST(Decode, ScrambledCrLfPairStaysTwoCharacters) {
  const std::string bytes = std::string("AB") + "\r\n" + "CD";
  std::string expected;
  // Six bytes stay within the nine key letters, so the index needs no modulo.
  for (std::size_t i = 0; i < bytes.size(); ++i) expected += static_cast<char>(bytes[i] ^ kKey[i]);
  EXPECT_EQ(DecodeResultBytes(bytes, kKey), expected);
}

TEST(Decode, SameFileTwiceGivesTheSameText) {
  // Upper case only: a lower-case plain letter can scramble to a lone CR or
  // LF ('g' with the key letter 'j' gives CR), which loading would expand.
  TempDir dir;
  const auto file = dir.Write("r.txt", ScrambleText("HEADING\r\nSUBJECT\r\n", kKey));
  EXPECT_EQ(DecodeResultFile(file, kKey), "HEADING\r\nSUBJECT\r\n");
  EXPECT_EQ(DecodeResultFile(file, kKey), "HEADING\r\nSUBJECT\r\n");
}

TEST(RecordLinesTest, SplitsAtCrLfOnlyCapsLinesAndReadsMissingLinesEmpty) {
  const std::string text = "zero\r\none\rstill one\ntoo\r\n\r\n" + std::string(5000, 'x') + "\r\n";
  const RecordLines lines(text);
  EXPECT_EQ(lines.Line(0), "zero");
  EXPECT_EQ(lines.Line(1), "one\rstill one\ntoo");
  EXPECT_EQ(lines.Line(2), "");
  EXPECT_EQ(lines.Line(3), std::string(kMaxLineLength, 'x'));
  EXPECT_EQ(lines.Line(4), "");
  EXPECT_EQ(lines.Line(1000), "");
}

// Columns count from 1: the blanks after 12 fill columns 7 to 17, so ab stands in 18 and 19. A
// field that runs over the end of the line comes back short, one that starts beyond it empty.
TEST(RecordLinesTest, FieldsAreShortOrEmptyWhereTheLineEnds) {
  const std::string_view row = "    12           ab";
  EXPECT_EQ(RecordField(row, 1, 6), "    12");
  EXPECT_EQ(RecordField(row, 18, 6), "ab");
  EXPECT_EQ(RecordField(row, 19, 6), "b");
  EXPECT_EQ(RecordField(row, 20, 6), "");
  EXPECT_EQ(RecordField(row, 36, 9), "");
}

// The explicit length is needed because a view made from the literal alone would stop at the
// leading NUL.
TEST(RecordLinesTest, TrimRemovesCodesUpToSpaceOnly) {
  EXPECT_EQ(TrimControlAndSpace(std::string_view("\0\t 12 \x1F\x20", 7)), "12");
  EXPECT_EQ(TrimControlAndSpace("\xA0x\xA0"), "\xA0x\xA0");  // no-break space is not trimmed
  EXPECT_EQ(TrimControlAndSpace("   "), "");
}

}  // namespace
}  // namespace telso::analysis
