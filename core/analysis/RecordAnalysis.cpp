// AnalyseRecord: the record layout, the report and the chart data.
#include "core/analysis/FailureCause.h"
#include "core/analysis/NumberConversion.h"
#include "core/analysis/RecordLines.h"
#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"

#include <optional>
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
constexpr std::size_t kAnswerLength = 6;
constexpr std::size_t kKeyPosition = 18;
constexpr std::size_t kKeyLength = 6;
constexpr std::size_t kTimePosition = 36;
constexpr std::size_t kTimeLength = 9;

// The report copies these record lines; kEmpty stands for an empty report line.
constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
constexpr std::size_t kReportSource[kReportLineCount] = {
    kHeadingLine, kEmpty, kSubjectLine, kEmpty, 4, 5, 6, 7, kEmpty, 11, 12, 13, 14, 15, 16};

// The fixed Russian texts, kept as Windows-1251 like everything in the result.
struct FixedTexts {
  std::string answer = text::Utf8ToCp1251("Ответ: ");
  std::string keys = text::Utf8ToCp1251(", Ключи: ");
  std::string chartTitle = text::Utf8ToCp1251("График времени решения 5 задач относительно числа приборов");
};

const FixedTexts& Texts() {
  static const FixedTexts texts;
  return texts;
}

constexpr std::size_t kWholeLine = 0;  // a field that is the whole line

// What the record shows of the cause of a field that failed to convert: a
// number written with the other decimal separator, or the record's end at
// or inside the field. `separator` is given for a float field.
std::string FieldFailureCause(std::string_view text, const RecordLines& lines, std::size_t index,
                              std::string_view field, std::size_t fieldLength,
                              std::optional<char> separator) {
  if (separator) {
    for (const char other : {'.', ','}) {
      if (other != *separator && FloatConverts(field, other)) return DecimalSeparatorCause(other, *separator);
    }
  }
  const std::size_t count = lines.Count();
  if (count == 0) return std::string(kEmptyFileCause);
  const bool cutInsideLastLine = !text.ends_with("\r\n");
  const bool cutInsideField =
      index + 1 == count && cutInsideLastLine && (fieldLength == kWholeLine || field.size() < fieldLength);
  if (index >= count || cutInsideField) return RecordEndCause(count);
  return {};
}

}  // namespace

AnalysisResult AnalyseRecord(std::string_view plainText, char decimalSeparator) {
  const RecordLines lines(plainText);
  const auto line = [&](std::size_t index) { return std::string(lines.Line(index)); };

  AnalysisResult result;
  result.recordTag = line(kRecordTagLine);
  result.subjectLine = line(kSubjectLine);
  // A failed conversion carries what the record shows of its cause.
  const auto convertFloat = [&](std::size_t index, std::string_view field, std::size_t length) {
    try {
      return ConvertFloat(field, decimalSeparator);
    } catch (const AnalysisError& e) {
      throw AnalysisError(e.what(),
                          FieldFailureCause(plainText, lines, index, field, length, decimalSeparator));
    }
  };
  const auto convertInteger = [&](std::size_t index, std::string_view field, std::size_t length) {
    try {
      return ConvertInteger(field);
    } catch (const AnalysisError& e) {
      throw AnalysisError(e.what(), FieldFailureCause(plainText, lines, index, field, length, std::nullopt));
    }
  };

  result.mean = convertFloat(kMeanLine, lines.Line(kMeanLine), kWholeLine);
  result.sd = convertFloat(kSdLine, lines.Line(kSdLine), kWholeLine);

  for (int i = 0; i < kReportLineCount; ++i) {
    if (kReportSource[i] != kEmpty) result.report[i] = line(kReportSource[i]);
  }

  result.reference = {result.mean, result.mean + 2 * result.sd, result.mean - 2 * result.sd};

  for (int task = 1; task <= kTaskCount; ++task) {
    const std::size_t rowIndex = kTaskHeaderLine + static_cast<std::size_t>(task);
    const std::string_view row = lines.Line(rowIndex);
    const std::string_view answerField = RecordField(row, kAnswerPosition, kAnswerLength);
    const std::string_view keyField = RecordField(row, kKeyPosition, kKeyLength);

    const double answer = ScanAnswer(answerField);
    const std::int32_t key = convertInteger(rowIndex, keyField, kKeyLength);

    TaskPoint& point = result.points[task - 1];
    point.x = task;
    point.colour = static_cast<double>(key) == answer ? clGreen : clRed;
    TaskFields& fields = result.fields[task - 1];
    fields.answer = TrimControlAndSpace(answerField);
    fields.key = TrimControlAndSpace(keyField);
    point.label = Texts().answer;
    point.label.append(fields.answer);
    point.label.append(Texts().keys);
    point.label.append(fields.key);
    point.y = convertFloat(rowIndex, RecordField(row, kTimePosition, kTimeLength), kTimeLength);
  }

  result.title = {Texts().chartTitle, line(kChartTitleLine)};
  result.foot = result.subjectLine;
  return result;
}

}  // namespace telso::analysis
