// Reading a plain result record by line and by column.
//
// Lines are separated by CR LF pairs only (a lone CR or LF is part of its
// line). A line is read without its CR LF and capped at kMaxLineLength
// characters; an index past the last line reads as an empty line.
// The views point into the text given to the constructor, which must
// outlive the RecordLines object.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace telso::analysis {

class RecordLines {
 public:
  explicit RecordLines(std::string_view text);

  // Line `index` (0-based); empty past the last line.
  std::string_view Line(std::size_t index) const;

  std::size_t Count() const { return lines_.size(); }

 private:
  std::vector<std::string_view> lines_;
};

// The substring that starts at 1-based `position` and has at most `length`
// characters; shorter where the line ends inside it, empty where the line
// ends before `position`.
std::string_view RecordField(std::string_view line, std::size_t position, std::size_t length);

// `text` without leading and trailing characters of codes 0 to 32.
std::string_view TrimControlAndSpace(std::string_view text);

}  // namespace telso::analysis
