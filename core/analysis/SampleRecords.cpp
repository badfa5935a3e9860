#include "core/analysis/SampleRecords.h"

#include "core/analysis/ResultFile.h"
#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/Cp1251.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace telso::analysis {

namespace {

struct TaskRow {
  int answer;
  int key;
  double seconds;
};

struct SampleRecord {
  const char* fileName;
  const char* subject;  // UTF-8 here, Windows-1251 in the file
  const char* tag;
  const char* birthDate;
  const char* ageAndSex;
  const char* education;
  const char* occupation;
  const char* session;
  std::array<TaskRow, kTaskCount> tasks;
};

// Invented subjects; the answers of the second and fourth record are partly wrong.
const std::array<SampleRecord, 4> kRecords = {{
    {"OC-2026-0001.txt",
     "1. Иванова Мария Петровна",
     "OC-2026-0001",
     "12.03.1991",
     "Возраст: 35 лет. Пол: женский",
     "Образование: высшее",
     "Профессия: инженер-технолог",
     "Обследование 14.12.2026 10:42, длительность 2 мин 5 с",
     {{{27, 27, 21.45}, {-3, -3, 18.02}, {64, 64, 25.37}, {115, 115, 30.11}, {8, 8, 19.84}}}},
    {"OC-2026-0002.txt",
     "2. Соколов Андрей Викторович",
     "OC-2026-0002",
     "05.11.1984",
     "Возраст: 42 года. Пол: мужской",
     "Образование: среднее специальное",
     "Профессия: оператор диспетчерской службы",
     "Обследование 14.12.2026 11:20, длительность 2 мин 41 с",
     {{{31, 31, 26.8}, {12, 12, 22.15}, {41, 47, 38.9}, {-16, -16, 29.47}, {90, 90, 34.06}}}},
    {"OC-2026-0003.txt",
     "3. Кузнецова Елена Сергеевна",
     "OC-2026-0003",
     "28.07.1999",
     "Возраст: 27 лет. Пол: женский",
     "Образование: неоконченное высшее",
     "Профессия: студентка",
     "Обследование 15.12.2026 09:05, длительность 1 мин 38 с",
     {{{19, 19, 17.3}, {56, 56, 20.45}, {7, 7, 16.92}, {102, 102, 24.18}, {-8, -8, 19.5}}}},
    {"OC-2026-0004.cry",
     "4. Морозов Дмитрий Алексеевич",
     "OC-2026-0004",
     "17.01.1968",
     "Возраст: 58 лет. Пол: мужской",
     "Образование: высшее",
     "Профессия: водитель-экспедитор",
     "Обследование 15.12.2026 14:37, длительность 3 мин 12 с",
     {{{44, 44, 33.61}, {23, 32, 41.07}, {-5, -5, 36.25}, {70, 76, 47.8}, {15, 15, 33.12}}}},
}};

std::string Win(std::string_view utf8) { return text::Utf8ToCp1251(utf8); }

std::string RightAligned(std::string_view s, std::size_t width) {
  return s.size() >= width ? std::string(s) : std::string(width - s.size(), ' ') + std::string(s);
}

// Two decimals with a decimal comma, as the test-taking program writes them
// under Russian regional settings.
std::string DecimalComma(double value) {
  std::array<char, 32> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
  std::string s(buffer.data(), result.ptr);
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

// A task row: answer in columns 1-6, key in 18-23, time in 36-44.
std::string Row(int task, const TaskRow& row) {
  std::string line = RightAligned(std::to_string(row.answer), 6);
  line += Win("  задача " + std::to_string(task) + " ");  // columns 7-17
  line += RightAligned(std::to_string(row.key), 6);
  line += std::string(12, ' ');  // columns 24-35
  line += RightAligned(DecimalComma(row.seconds), 9);
  return line;
}

std::string PlainRecord(const SampleRecord& record) {
  double sum = 0;
  for (const TaskRow& t : record.tasks) sum += t.seconds;
  const double mean = sum / kTaskCount;
  double squares = 0;
  for (const TaskRow& t : record.tasks) squares += (t.seconds - mean) * (t.seconds - mean);
  const double sd = std::sqrt(squares / (kTaskCount - 1));

  std::string lines[] = {
      Win("ТЕЛСО. Методика \"Оперативный счет\". Протокол обследования"),
      Win(record.subject),
      record.tag,
      Win(std::string("Дата рождения: ") + record.birthDate),
      Win(record.ageAndSex),
      Win(record.education),
      Win(record.occupation),
      Win(record.session),
      Win("Время решения задач, с: среднее и стандартное отклонение"),
      DecimalComma(mean),
      DecimalComma(sd),
      Win("Ответ   Задача     Ключ           Время, с"),
      Row(1, record.tasks[0]),
      Row(2, record.tasks[1]),
      Row(3, record.tasks[2]),
      Row(4, record.tasks[3]),
      Row(5, record.tasks[4]),
      Win("Конец протокола"),
  };
  std::string plain;
  for (const std::string& line : lines) plain += line + "\r\n";
  return plain;
}

}  // namespace

std::vector<SampleFile> MakeSampleResultFiles(std::string_view key) {
  std::vector<SampleFile> files;
  for (const SampleRecord& record : kRecords) {
    SampleFile file{record.fileName, PlainRecord(record), {}};
    file.bytes = ScrambleText(file.plain, key);
    // A plain byte equal to its key letter scrambles to NUL and would cut the
    // file; one that scrambles to a lone CR or LF would be expanded on
    // loading. Either way the file would not decode to its record.
    if (DecodeResultBytes(file.bytes, key) != file.plain) {
      throw std::logic_error("sample record " + file.name + " does not survive scrambling");
    }
    files.push_back(std::move(file));
  }
  return files;
}

void WriteSampleResultFiles(const std::filesystem::path& dir, std::string_view key) {
  for (const SampleFile& file : MakeSampleResultFiles(key)) {
    // Whole files or none: a full device or a kill leaves no cut record, and
    // a link under a sample's name is replaced, not written through.
    try {
      graphics::WriteFileAtomically(dir / file.name, file.bytes);
    } catch (const graphics::EFCreateError& e) {
      throw AnalysisError(e.what());
    } catch (const graphics::EWriteError& e) {
      throw AnalysisError(e.what());
    }
  }
}

}  // namespace telso::analysis
