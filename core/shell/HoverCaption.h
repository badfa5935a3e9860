// The chart's bottom axis title, which the pointer turns into the label of
// the point under it (its answer and key).
//
// Moving the pointer outside the plot rectangle leaves the title as it is;
// inside it, the title becomes the label of the task's point under the
// pointer, or the axis's own title «Номер задачи» where no point is. A
// record applied to the chart starts with the axis's own title, so a label
// of the subject before never stays under the next subject's chart (nor
// goes into its picture).
#pragma once

#include <string_view>

namespace telso::shell {

// UTF-8.
inline constexpr std::string_view kBottomAxisCaption = "Номер задачи";

enum TCaptionAction {
  caKeep,       // the title stays as it is
  caAxisTitle,  // kBottomAxisCaption
  caPointLabel  // the label of `point` of the tasks' series
};

struct CaptionChange {
  TCaptionAction action = caKeep;
  int point = -1;
  friend bool operator==(const CaptionChange&, const CaptionChange&) = default;
};

// pointUnderPointer: the index of the tasks' point under the pointer, or a
// negative value for none.
CaptionChange CaptionAfterPointerMove(bool inPlotRectangle, int pointUnderPointer);

// What the title is once a record has been applied.
inline constexpr CaptionChange CaptionAfterRecordApplied() { return {caAxisTitle, -1}; }

}  // namespace telso::shell
