// Fuzzes what a result file can reach: loading, unscrambling, reading the
// record and the three number conversions. The first input byte picks the
// decimal separator; the rest is the file.
#include "analysis/NumberConversion.h"
#include "analysis/RecordLines.h"
#include "analysis/ResultFile.h"
#include "platform/text/Cp1251.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telso::analysis;
  if (size == 0) return 0;
  const char separator = static_cast<char>(data[0]);
  const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string plain = DecodeResultBytes(file, "qjvxkzmwp");
  Check(plain.find('\0') == std::string::npos);
  Check(telso::text::Utf8ToCp1251(telso::text::Cp1251ToUtf8(plain)) == plain);

  try {
    const AnalysisResult result = AnalyseRecord(plain, separator);
    for (const std::string& line : result.report) Check(line.size() <= kMaxLineLength);
    for (const TaskPoint& p : result.points) Check(p.colour == clGreen || p.colour == clRed);
  } catch (const AnalysisError&) {
  }

  // The raw bytes as a single field, for the conversions' own edge cases.
  const std::string_view field = file.substr(0, 64);
  ScanAnswer(field);
  try {
    ConvertFloat(field, separator);
  } catch (const AnalysisError&) {
  }
  try {
    ConvertInteger(field);
  } catch (const AnalysisError&) {
  }
  return 0;
}
