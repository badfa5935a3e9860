/*
 * Cuts a record into views once, in the constructor, so that later reads by line and column copy
 * no text.
 */
#include "core/analysis/RecordLines.h"

#include "core/analysis/ResultFile.h"

#include <algorithm>

namespace telso::analysis {

namespace {
constexpr std::string_view kLineBreak = "\r\n";
}

RecordLines::RecordLines(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(kLineBreak, start);
    if (end == std::string_view::npos) end = text.size();
    // Characters past the cap are dropped, not carried into a next line, since the next start is
    // counted from the uncapped end.
    lines_.push_back(text.substr(start, std::min(end - start, kMaxLineLength)));
    // A closing CR LF adds no empty line after it.
    start = end + kLineBreak.size();
  }
}

std::string_view RecordLines::Line(std::size_t index) const {
  return index < lines_.size() ? lines_[index] : std::string_view();
}

std::string_view RecordField(std::string_view line, std::size_t position, std::size_t length) {
  // substr throws for a start past the end, and position 0 would wrap to a huge start.
  if (position == 0 || position > line.size()) return {};
  return line.substr(position - 1, length);
}

std::string_view TrimControlAndSpace(std::string_view text) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace telso::analysis
