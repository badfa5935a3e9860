// The failure of a Save command: what() is the UTF-8 message the user reads.
#pragma once

#include <stdexcept>

namespace telso::exporting {

class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace telso::exporting
