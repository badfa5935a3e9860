// TCursorAnimation: an animated cursor, a sequence of icons each shown for a
// number of sixtieths of a second. It only serves as an assignment source.
#pragma once

#include <memory>
#include <vector>

#include "core/graphics/Icon.h"
#include "core/graphics/Persistent.h"

namespace telso::graphics {

struct TCursorFrame {
  std::shared_ptr<TIcon> icon;
  int displayTime60ths = 0;
};

class TCursorAnimation : public TPersistent {
 public:
  std::string ClassName() const override { return "TCursorAnimation"; }
  std::vector<TCursorFrame>& Frames() { return frames_; }
  const std::vector<TCursorFrame>& Frames() const { return frames_; }

 private:
  std::vector<TCursorFrame> frames_;
};

}  // namespace telso::graphics
