// TStringList: an ordered list of byte strings (one line each, no line ends).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace telso::graphics {

class TStringList {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  const std::string& operator[](int index) const { return lines_.at(static_cast<std::size_t>(index)); }
  std::string& operator[](int index) { return lines_.at(static_cast<std::size_t>(index)); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  void Assign(const TStringList& other) { lines_ = other.lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

}  // namespace telso::graphics
