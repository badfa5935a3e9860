// The analysis of one result record: everything the window shows and the
// export commands use, computed whole before anything is displayed, so that
// a record that fails to parse changes nothing.
//
// All texts are single-byte Windows-1251, exactly as they stand in the record
// (the fixed Russian texts are Windows-1251 too); convert with text/Cp1251.h
// for display.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace telso::analysis {

// Colour values in the platform encoding: red in bits 0-7, green 8-15, blue 16-23.
inline constexpr std::uint32_t clGreen = 0x008000;
inline constexpr std::uint32_t clRed = 0x0000FF;
inline constexpr std::uint32_t clBlue = 0xFF0000;
inline constexpr std::uint32_t clBlack = 0x000000;
inline constexpr std::uint32_t clWhite = 0xFFFFFF;
inline constexpr std::uint32_t clReferenceBand = 4194368;  // red 0x40, blue 0x40: mean +/- 2 SD
inline constexpr std::uint32_t clNone = 0x1FFFFFFF;

inline constexpr int kReportLineCount = 15;
inline constexpr int kTaskCount = 5;

struct TaskPoint {
  double x = 0;              // task number 1..5
  double y = 0;              // solving time, seconds
  std::string label;         // "Ответ: <answer>, Ключи: <key>", Windows-1251
  std::uint32_t colour = 0;  // clGreen when the answer equals the key, else clRed
};

// The answer and key fields of a task row as its point's label shows them
// (trimmed of characters 0 to 32), for tools that list them apart.
struct TaskFields {
  std::string answer;
  std::string key;
};

struct ReferenceLines {
  double mean = 0;   // M
  double upper = 0;  // M + 2 S
  double lower = 0;  // M - 2 S
};

struct AnalysisResult {
  std::string recordTag;                             // record line 2: part of the proposed export file names
  std::string subjectLine;                           // record line 1: report line 3 and the chart foot
  double mean = 0;                                   // record line 9
  double sd = 0;                                     // record line 10
  std::array<std::string, kReportLineCount> report;  // the 15 report lines, no line ends
  std::array<TaskPoint, kTaskCount> points;
  ReferenceLines reference;
  std::array<std::string, 2> title;           // chart title: fixed heading, record line 7
  std::string foot;                           // chart foot: the subject line
  std::array<TaskFields, kTaskCount> fields;  // task i's fields at i - 1
};

}  // namespace telso::analysis
