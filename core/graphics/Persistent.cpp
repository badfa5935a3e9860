/*
 * Settles an assignment by double dispatch: the target asks the source, whose default answer is to
 * raise the error.
 */
#include "core/graphics/Persistent.h"

#include "core/graphics/Exceptions.h"

namespace telso::graphics {

void TPersistent::Assign(TPersistent* source) {
  if (source != nullptr) {
    source->AssignTo(this);
  } else {
    AssignError(nullptr);
  }
}

// Called on dest, so the message names this object as the source and dest as the target.
void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  throw EConvertError(AssignErrorMessage(source != nullptr ? source->ClassName() : "nil", ClassName()));
}

}  // namespace telso::graphics
