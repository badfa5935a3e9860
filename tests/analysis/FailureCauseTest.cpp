/*
 * Checks that a failed read of a result file names its likely cause, and that undamaged records
 * read without error. Records are composed as plain CRLF lines, scrambled with kKey, and read back
 * through NormaliseLoadedText and AnalyseLoadedText, or from disk through ReadResultFile. The
 * table runs each case against two record shapes, so a cause cannot hang on the wording or line
 * length of one of them. What is compared is the cause() of the AnalysisError, and at the end the
 * message and cause that ShowError draws from different exceptions.
 */
#include "core/analysis/FailureCause.h"

#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"
#include "tests/support/GoodRecord.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

namespace telso::analysis {
namespace {

using text::Utf8ToCp1251;

// The key letter for a byte is picked by its offset modulo these nine letters; the key-letter file
// below is built on that.
constexpr std::string_view kKey = "qjvxkzmwp";

using test_support::TaskFields;

// Two records of different make: Russian texts with short lines, and Latin
// capitals and digits with long ones. The numbers are written with
// `separator`.
std::vector<std::string> RecordLines(int shape, char separator) {
  // '#' marks the place of the decimal separator: "22#96" becomes "22,96" or "22.96".
  const auto number = [&](std::string text) {
    for (char& c : text) {
      if (c == '#') c = separator;
    }
    return text;
  };
  // Both shapes have 18 lines: twelve of heading, five tasks at indices 12 to 16, and a closing
  // line. The cases below count on these positions.
  if (shape == 0) {
    return {Utf8ToCp1251("ТЕЛСО. Методика \"Оперативный счет\". Протокол"),
            Utf8ToCp1251("1. Иванова Мария Петровна"),
            "OC-0001",
            Utf8ToCp1251("Дата рождения: 12.03.1991"),
            Utf8ToCp1251("Возраст: 35 лет. Пол: женский"),
            Utf8ToCp1251("Образование: высшее"),
            Utf8ToCp1251("Профессия: инженер"),
            Utf8ToCp1251("Обследование 14.12.2026 10:05"),
            "",
            number("22#96"),
            number("5#12"),
            Utf8ToCp1251("Ответ            Ключ              Время"),
            TaskFields("   114", "   114", number("    21#5")),
            TaskFields("    37", "    37", number("   19#25")),
            TaskFields("   245", "   254", number("   30#75")),
            TaskFields("    12", "    12", number("   25#00")),
            TaskFields("    88", "    88", number("   18#30")),
            ""};
  }
  const std::string wide(120, '=');
  return {"TELSO OC PROTOCOL " + wide,
          "7. SUBJECT 0042 " + wide,
          "TAG-42",
          "BORN 1980 " + wide,
          "AGE 46 " + wide,
          "EDUCATION 3",
          "WORK 12 " + wide,
          "SESSION 2026-12-14 " + wide,
          wide,
          number("   31#5   "),
          number("  7#25"),
          "ANSWER KEY TIME " + wide,
          TaskFields("     5", "     5", number("       12")),
          TaskFields("     6", "     7", number("    14#75")),
          TaskFields("     7", "     7", number("     9#50")),
          TaskFields("     8", "     8", number("    13#25")),
          TaskFields("     9", "     9", number("     11#0")),
          wide};
}

std::string Join(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\r\n";
  return text;
}

// The same few hundred bytes of noise on every run.
std::string Noise(std::size_t size) {
  std::string bytes(size, '\0');
  // The fixed seed makes the bytes repeatable, and unsigned arithmetic wraps by definition. The
  // top byte is taken because the low bits of such a generator repeat in short cycles.
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

struct CauseCase {
  const char* name;
  // The file's bytes for a record shape; the key and separator it is read with.
  std::function<std::string(int shape)> file;
  // A view, so the text must outlive the case; literals and kKey do.
  std::string_view readKey;
  char readSeparator;
  std::string cause;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of its raw bytes.
void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.name; }

class FailureCauseTest : public ::testing::TestWithParam<std::tuple<CauseCase, int>> {};

TEST_P(FailureCauseTest, TheLikelyCauseIsToldFromWhatWasRead) {
  const auto& [c, shape] = GetParam();
  const std::string loaded = NormaliseLoadedText(c.file(shape));
  // Filled by the call; the test of intact records below looks at its content.
  std::string plain;
  try {
    (void)AnalyseLoadedText(loaded, c.readKey, c.readSeparator, plain);
    FAIL() << "the record was read";
  } catch (const AnalysisError& e) {
    // An empty expected cause demands that none is given; what() is printed only to help when the
    // comparison fails.
    EXPECT_EQ(std::string(e.cause()), c.cause) << e.what();
  }
}

// Gives a maker of files that keep the first `lines` lines of a record. The inner lambda captures
// by copy because it is called long after this one has returned.
const auto scrambled = [](std::size_t lines, char separator = ',') {
  return [=](int shape) { return ScrambleText(Join(RecordLines(shape, separator), lines), kKey); };
};

// Combine pairs the ten cases with both shapes, which makes twenty tests.
INSTANTIATE_TEST_SUITE_P(
    Table, FailureCauseTest,
    ::testing::Combine(
        ::testing::Values(
            CauseCase{"empty_file", [](int) { return std::string(); }, kKey, ',', std::string(kEmptyFileCause)},
            CauseCase{"another_key", scrambled(18), "abcdefghi", ',', std::string(kOtherKeyCause)},
            CauseCase{"a_key_one_letter_off", scrambled(18), "qjvxkzmwq", ',', std::string(kOtherKeyCause)},
            CauseCase{"never_scrambled", [](int shape) { return Join(RecordLines(shape, ','), 18); }, kKey, ',',
                      std::string(kNotScrambledCause)},
            CauseCase{"noise", [](int) { return Noise(700); }, kKey, ',', std::string(kNotRecordCause)},
            CauseCase{"cut_after_line_5", scrambled(5), kKey, ',', RecordEndCause(5)},
            CauseCase{"cut_inside_a_key",
                      [](int shape) {
                        const std::vector<std::string> lines = RecordLines(shape, ',');
                        return ScrambleText(Join(lines, 14) + lines[14].substr(0, 20), kKey);
                      },
                      kKey, ',', RecordEndCause(15)},
            CauseCase{"full_stops_read_with_comma", scrambled(18, '.'), kKey, ',',
                      DecimalSeparatorCause('.', ',')},
            CauseCase{"commas_read_with_full_stop", scrambled(18, ','), kKey, '.', DecimalSeparatorCause(',', '.')},
            CauseCase{"a_bad_key_field_says_nothing_more",
                      [](int shape) {
                        std::vector<std::string> lines = RecordLines(shape, ',');
                        // The second task gets a key field that is no number while all 18 lines
                        // stay in place. The comma is written out because the record was built
                        // with one.
                        lines[13] = TaskFields("     6", "    6?", "   10,5");
                        return ScrambleText(Join(lines, lines.size()), kKey);
                      },
                      kKey, ',', ""}),
        ::testing::Values(0, 1)),
    [](const auto& param) {
      // Gives names such as "noise_shape1". GoogleTest wants them unique and made of letters,
      // digits and underscores, so the case names must keep to that.
      return std::string(std::get<0>(param.param).name) + "_shape" + std::to_string(std::get<1>(param.param));
    });

// The control for the table above: if an undamaged record failed to read, the causes found there
// would prove nothing about the damage.
TEST(FailureCause, TheRecordsThemselvesRead) {
  for (const int shape : {0, 1}) {
    for (const char separator : {',', '.'}) {
      const std::string loaded =
          NormaliseLoadedText(ScrambleText(Join(RecordLines(shape, separator), 18), kKey));
      std::string plain;
      EXPECT_NO_THROW((void)AnalyseLoadedText(loaded, kKey, separator, plain)) << shape << separator;
      EXPECT_TRUE(ReadsAsRecordText(plain));
    }
  }
}

TEST(FailureCause, AFileThatDoesNotOpenOrStartsWithANulSaysWhy) {
  const telso::test_support::TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder.txt");
  // The length 7 is needed: without it the string would end at the leading NUL and the file would
  // be empty. The unnamed stream closes at the end of the statement, so the bytes are written
  // before they are read.
  std::ofstream(dir.path() / "zero-first.txt", std::ios::binary) << std::string("\0record", 7);
  // A record character equal to its key letter is scrambled to a NUL, where
  // loading stops: here the first character of line 3.
  std::string record = Join(RecordLines(0, ','), 18);
  const std::size_t line3 = record.find("\r\n", record.find("\r\n", record.find("\r\n") + 2) + 2) + 2;
  // Must be done on the plain text, where an offset counts bytes just as the scrambler does;
  // inserting anything earlier would move the character to another key letter.
  record.insert(line3, 1, kKey[line3 % kKey.size()]);
  std::ofstream(dir.path() / "key-letter.txt", std::ios::binary) << ScrambleText(record, kKey);
  // The start of a PNG file, 16 bytes with its NULs counted. The first NUL comes at offset 8, not
  // at the start, so the expected cause differs from that of zero-first.txt.
  std::ofstream(dir.path() / "picture.png", std::ios::binary)
      << std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + Noise(500);
  const struct {
    std::filesystem::path file;
    std::string cause;
  } cases[] = {{dir.path() / "missing.txt", "Такого файла нет."},
               {dir.path() / "folder.txt", "Это папка, а не файл."},
               {dir.path() / "zero-first.txt", std::string(kNulFirstCause)},
               {dir.path() / "key-letter.txt", RecordEndCause(3) + " " + std::string(kKeyLetterNulCause)},
               {dir.path() / "picture.png", std::string(kNotRecordCause)}};
  for (const auto& c : cases) {
    std::string plain;
    try {
      (void)ReadResultFile(c.file, kKey, ',', plain);
      // Unlike FAIL, this does not leave the test, so the remaining files are still checked.
      ADD_FAILURE() << c.file;
    } catch (const AnalysisError& e) {
      EXPECT_EQ(std::string(e.cause()), c.cause) << c.file;
    }
  }
}

TEST(FailureCause, ErrorsAreShownInTheProgramsOwnWords) {
  // The text of what() for bad_alloc is up to the library, so a fixed wording is expected in its
  // place.
  EXPECT_EQ(ShowError(std::bad_alloc()).message, "Out of memory");
  const std::filesystem::filesystem_error path("cannot make absolute path", "/tmp/x.txt",
                                               std::make_error_code(std::errc::no_such_file_or_directory));
  // Only the path is taken from the exception; its own "cannot make absolute path" does not
  // appear.
  EXPECT_EQ(ShowError(path).message, "Cannot open file /tmp/x.txt");
  const ShownError analysis = ShowError(AnalysisError("'' is not", "Файл пуст."));
  EXPECT_EQ(analysis.message, "'' is not");
  EXPECT_EQ(analysis.cause, "Файл пуст.");
  // An exception that is no AnalysisError has no cause to offer, which shows as an empty string.
  EXPECT_EQ(ShowError(std::runtime_error("Stream write error")).cause, "");
}

}  // namespace
}  // namespace telso::analysis
