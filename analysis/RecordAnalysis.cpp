// AnalyseRecord: the record layout, the report and the chart data.
#include "analysis/NumberConversion.h"
#include "analysis/RecordLines.h"
#include "analysis/ResultFile.h"
#include "platform/text/Cp1251.h"

#include <string>

namespace telso::analysis {

namespace {

// Record lines (0-based).
constexpr std::size_t kHeadingLine = 0;
constexpr std::size_t kSubjectLine = 1;
constexpr std::size_t kRecordTagLine = 2;
constexpr std::size_t kChartTitleLine = 7;
constexpr std::size_t kMeanLine = 9;
constexpr std::size_t kSdLine = 10;
constexpr std::size_t kTaskHeaderLine = 11;  // task i (1-based) is on line 11 + i

// Columns of a task row: 1-based position and length.
constexpr std::size_t kAnswerPosition = 1;
// Together with the positions this gives columns 1 to 6 for the answer, 18 to 23 for the key and
// 36 to 44 for the time.
constexpr std::size_t kAnswerLength = 6;
constexpr std::size_t kKeyPosition = 18;
constexpr std::size_t kKeyLength = 6;
constexpr std::size_t kTimePosition = 36;
constexpr std::size_t kTimeLength = 9;

// The report copies these record lines; kEmpty stands for an empty report line.
constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
// Entry i names the source of report line i. The last six entries are the task header and the five
// task rows.
constexpr std::size_t kReportSource[kReportLineCount] = {
    kHeadingLine, kEmpty, kSubjectLine, kEmpty, 4, 5, 6, 7, kEmpty, 11, 12, 13, 14, 15, 16};

// The fixed Russian texts, kept as Windows-1251 like everything in the result.
struct FixedTexts {
  std::string answer = text::Utf8ToCp1251("Ответ: ");
  std::string keys = text::Utf8ToCp1251(", Ключи: ");
  std::string chartTitle = text::Utf8ToCp1251("График времени решения 5 задач относительно числа приборов");
};

const FixedTexts& Texts() {
  // The texts are converted once, at the first call; C++ makes the initialisation of a local
  // static thread-safe.
  static const FixedTexts texts;
  return texts;
}

}  // namespace

// Throws AnalysisError at the first number that does not convert, so the caller never receives a
// half-filled result. Missing lines read as empty: that is accepted for plain texts, but fails for
// the mean, the SD, a key or a time, so a record with fewer than five task rows is refused.
AnalysisResult AnalyseRecord(std::string_view plainText, char decimalSeparator) {
  const RecordLines lines(plainText);
  // Copies the line, because the views point into `plainText` and the result may outlive it.
  const auto line = [&](std::size_t index) { return std::string(lines.Line(index)); };

  AnalysisResult result;
  result.recordTag = line(kRecordTagLine);
  result.subjectLine = line(kSubjectLine);
  result.mean = ConvertFloat(lines.Line(kMeanLine), decimalSeparator);
  result.sd = ConvertFloat(lines.Line(kSdLine), decimalSeparator);

  for (int i = 0; i < kReportLineCount; ++i) {
    if (kReportSource[i] != kEmpty) result.report[i] = line(kReportSource[i]);
  }

  // With mean 10 and SD 2 the lines are 10, 14 and 6.
  result.reference = {result.mean, result.mean + 2 * result.sd, result.mean - 2 * result.sd};

  for (int task = 1; task <= kTaskCount; ++task) {
    const std::string_view row = lines.Line(kTaskHeaderLine + static_cast<std::size_t>(task));
    const std::string_view answerField = RecordField(row, kAnswerPosition, kAnswerLength);
    const std::string_view keyField = RecordField(row, kKeyPosition, kKeyLength);

    const double answer = ScanAnswer(answerField);
    const std::int32_t key = ConvertInteger(keyField);

    TaskPoint& point = result.points[task - 1];
    point.x = task;
    // A double holds every 32-bit integer exactly, so the comparison needs no tolerance: an answer
    // of "7.0" matches key 7, "7.5" does not.
    point.colour = static_cast<double>(key) == answer ? clGreen : clRed;
    TaskFields& fields = result.fields[task - 1];
    // Only the shown texts are trimmed; the conversions get the raw fields and apply their own
    // rules on spaces.
    fields.answer = TrimControlAndSpace(answerField);
    fields.key = TrimControlAndSpace(keyField);
    point.label = Texts().answer;
    point.label.append(fields.answer);
    point.label.append(Texts().keys);
    point.label.append(fields.key);
    point.y = ConvertFloat(RecordField(row, kTimePosition, kTimeLength), decimalSeparator);
  }

  result.title = {Texts().chartTitle, line(kChartTitleLine)};
  result.foot = result.subjectLine;
  return result;
}

}  // namespace telso::analysis
