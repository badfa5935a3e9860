// telso-oc-cli analyse --json: the whole analysis of a result file as one
// JSON object (UTF-8).
#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "core/analysis/ResultFile.h"
#include "core/text/Cp1251.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace telso::cli {
namespace {

// A JSON string of a Windows-1251 text. Control characters, C0 and C1 (the
// latter come from bytes such as 0x98), are written as \u00XX.
std::string JsonString(std::string_view cp1251) {
  const std::string utf8 = text::Cp1251ToUtf8(cp1251);
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    unsigned control = 0x100;  // none
    if (c < 0x20 || c == 0x7F) {
      control = c;
    } else if (c == 0xC2 && i + 1 < utf8.size()) {
      const auto next = static_cast<unsigned char>(utf8[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        control = next;
        ++i;
      }
    }
    if (control != 0x100) {
      std::array<char, 8> buffer{};
      std::snprintf(buffer.data(), buffer.size(), "\\u%04X", control);
      out += buffer.data();
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

// The shortest text that reads back as the same double. A JSON number
// cannot be infinite (M + 2 S can overflow): such a value is null.
std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string ToJson(const analysis::AnalysisResult& r) {
  std::string out = "{";
  out += "\"record_tag\":" + JsonString(r.recordTag);
  out += ",\"subject_line\":" + JsonString(r.subjectLine);
  out += ",\"title\":[" + JsonString(r.title[0]) + "," + JsonString(r.title[1]) + "]";
  out += ",\"foot\":" + JsonString(r.foot);
  out += ",\"mean\":" + JsonNumber(r.mean);
  out += ",\"sd\":" + JsonNumber(r.sd);
  out += ",\"report\":[";
  for (std::size_t i = 0; i < r.report.size(); ++i) {
    if (i > 0) out += ",";
    out += JsonString(r.report[i]);
  }
  out += "],\"points\":[";
  for (std::size_t i = 0; i < r.points.size(); ++i) {
    const analysis::TaskPoint& p = r.points[i];
    if (i > 0) out += ",";
    out += "{\"x\":" + JsonNumber(p.x) + ",\"y\":" + JsonNumber(p.y) + ",\"label\":" + JsonString(p.label) +
           ",\"colour\":\"" + (p.colour == analysis::clGreen ? "green" : "red") + "\"}";
  }
  out += "],\"reference\":{\"mean\":" + JsonNumber(r.reference.mean) +
         ",\"upper\":" + JsonNumber(r.reference.upper) + ",\"lower\":" + JsonNumber(r.reference.lower) + "}";
  out += "}\n";
  return out;
}

int RunAnalyse(const Arguments& args) {
  const CommandLine line(args, {kKeyOption, kDecimalSeparatorOption}, {"--json"});
  const RecordOptions options = ParseRecordOptions(line);
  if (!line.Flag("--json")) throw UsageError("--json is the only output format and must be given");
  const std::string& file = line.SingleOperand("FILE");
  const RecordReading reading = ResolveRecordReading(options);
  std::string json;
  try {
    json = ToJson(AnalyseResultFile(file, reading));
  } catch (const analysis::AnalysisError& e) {
    return ReportException(e, FullName(file));
  }
  return WriteStandardOutput(json);
}

const CommandRegistrar kAnalyse("analyse", "analyse [--key KEY] [--decimal-separator SEP] --json FILE",
                                RunAnalyse);

}  // namespace
}  // namespace telso::cli
