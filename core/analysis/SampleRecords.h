// Sample result files: realistic records of the counting test, scrambled the
// way the test-taking program scrambles them, for a first run of the
// analyser and for the tests.
//
// The records are Windows-1251 text with decimal-comma times, so they open
// only where the regional decimal separator is a comma. Each decodes back to
// its plain record with any valid key: no plain byte scrambles to NUL (which
// would cut the file) or to a lone CR or LF (which loading would expand).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace telso::analysis {

struct SampleFile {
  std::string name;   // file name, e.g. "OC-2026-0001.txt"
  std::string plain;  // the plain record, Windows-1251, CR LF line ends
  std::string bytes;  // the file's bytes: the record scrambled with the key
};

// Throws std::logic_error when a record would not survive the round trip
// with this key (which a valid key never causes).
std::vector<SampleFile> MakeSampleResultFiles(std::string_view key);

// Writes the sample files into dir, replacing files of the same names.
// Each file appears whole or not at all (core/graphics/AtomicFile.h).
// Throws AnalysisError "Cannot create file %s" or "Stream write error".
void WriteSampleResultFiles(const std::filesystem::path& dir, std::string_view key);

}  // namespace telso::analysis
