// Why a result file could not be read, told from what was read.
//
// An empty file, a file scrambled with another key, a file that is no
// result file, one that was never scrambled and a record cut short all fail
// with a conversion's message ("'' is not a valid floating point value"),
// and a file that does not open with "Cannot open file %s". Beneath that
// message the error report shows one line (UTF-8, Russian) with the likely
// cause, carried by AnalysisError::cause():
//
// - the loaded text is empty: kEmptyFileCause;
// - loading stopped at a NUL (NulCutFailureCause): when the whole file,
//   unscrambled with the key, reads as a record (a character of the record
//   equal to its key letter is scrambled to a NUL), what AnalyseRecord found
//   followed by kKeyLetterNulCause; else the file is no record file
//   (kNulFirstCause when the NUL is its first byte);
// - the unscrambled text does not read as a record's text (ReadsAsRecordText),
//   was cut at a NUL that the key produced, which a record scrambled with
//   this key never gives, or another letter at some key position would
//   leave fewer control characters (a line break the key spoils):
//   kNotScrambledCause when the file as loaded reads as text itself,
//   kOtherKeyCause when another key of nine Latin letters reads better and
//   turns it into such a text, kNotRecordCause otherwise;
// - the unscrambled text reads as a record: what AnalyseRecord found at the
//   failing field, a number with the other decimal separator
//   (DecimalSeparatorCause) or the record's end at or inside the field
//   (RecordEndCause, lines counted from 1), or nothing when it found neither;
// - the file did not open: OpenFailureCause.
//
// The decision rests on the kinds of bytes and the line structure, never on
// what a particular record says: a record's text is CR LF lines of letters,
// digits and punctuation, with hardly any control character.
#pragma once

#include "core/analysis/AnalysisResult.h"

#include <cstddef>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace telso::analysis {

inline constexpr std::string_view kEmptyFileCause = "Файл пуст.";
inline constexpr std::string_view kNulFirstCause = "Файл начинается с нулевого байта — текста в нём нет.";
inline constexpr std::string_view kOtherKeyCause =
    "Запись не читается этим ключом (DataKey) — возможно, файл записан с другим ключом.";
inline constexpr std::string_view kNotScrambledCause =
    "Файл не зашифрован: в нём открытый текст, а запись шифруется ключом (DataKey).";
inline constexpr std::string_view kNotRecordCause =
    "Это не файл результатов: ни сам файл, ни его расшифровка не похожи на текст записи.";
// Follows the cause AnalyseRecord gave when loading stopped at a NUL of a
// file that reads on as a record past it.
inline constexpr std::string_view kKeyLetterNulCause =
    "Символ записи, равный букве ключа, стал в файле нулевым байтом, и чтение на нём остановилось.";

// «В записи десятичный разделитель «found», а в настройках — «setting».»
std::string DecimalSeparatorCause(char found, char setting);
// «Запись обрывается на строке N.», N the 1-based number of its last line.
std::string RecordEndCause(std::size_t lineCount);

// Whether the field is a valid float with that decimal separator.
bool FloatConverts(std::string_view field, char decimalSeparator);

// Whether a Windows-1251 text reads as the text of a record: at most one
// byte in a hundred a control character (C0 other than tab, CR and LF, DEL,
// the unassigned 0x98, a CR or LF outside a CR LF pair), at most one in
// twenty one of the rarely written punctuation bytes 0x80 to 0xBF, and lines
// of 256 characters or fewer on average.
bool ReadsAsRecordText(std::string_view cp1251);

// The cause of a record that failed to analyse: `loadedText` is the file's
// text as loaded, `key` the one it was unscrambled with, `contentCause` the
// cause AnalyseRecord gave.
std::string RecordFailureCause(std::string_view loadedText, std::string_view key,
                               std::string_view contentCause);

// The cause of a record whose file was loaded only up to a NUL: `fileHead`
// is the file's first bytes (up to the memo capacity).
std::string NulCutFailureCause(std::string_view fileHead, std::string_view loadedText, std::string_view key,
                               std::string_view contentCause);

// The cause of a failed open of `file`, as the file system shows it now:
// no such file, a folder, no right to read it, not a regular file; empty
// when it cannot tell.
std::string OpenFailureCause(const std::filesystem::path& file);

// Unscrambles the loaded text with the key into `plain` and analyses it;
// a failure's AnalysisError carries its cause.
AnalysisResult AnalyseLoadedText(std::string_view loadedText, std::string_view key, char decimalSeparator,
                                 std::string& plain);

// The Data command's reading of a result file: LoadResultText, then
// AnalyseLoadedText. `plain` receives the unscrambled text once the file is
// loaded, also when the record then fails. Throws AnalysisError with its
// cause.
AnalysisResult ReadResultFile(const std::filesystem::path& file, std::string_view key, char decimalSeparator,
                              std::string& plain);

// What the error report shows for a failure that passed as an exception:
// its message in the program's own words (a failed allocation "Out of
// memory", a file-system error "Cannot open file %s", never the C++
// library's text) and, for an AnalysisError, its cause.
struct ShownError {
  std::string message;
  std::string cause;
};
ShownError ShowError(const std::exception& failure);

inline constexpr std::string_view kOutOfMemoryText = "Out of memory";

}  // namespace telso::analysis
