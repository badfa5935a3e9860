/*
 * Implements GIF extension records: mapping a kind to its label byte, copying one record into
 * another and finding the latest of a kind in a list, plus the helper that raises GIF errors.
 */
#include "core/gif/GIFImage.h"

#include <algorithm>

namespace telso::gif {

std::uint8_t LabelOf(TExtensionKind kind) {
  switch (kind) {
    case ekGraphicControl: return kGraphicControlLabel;
    case ekPlainText: return kPlainTextLabel;
    case ekApplication: return kApplicationLabel;
    default: return kCommentLabel;
  }
}

void TExtension::Assign(graphics::TPersistent* source) {
  auto* other = dynamic_cast<TExtension*>(source);
  if (other == nullptr) {
    // Anything that is not a TExtension, null included, is left to the base class.
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  Kind = other->Kind;
  FixedBlock = other->FixedBlock;
  if (other->BlockLines) {
    if (!BlockLines) BlockLines = std::make_unique<graphics::TStringList>();
    BlockLines->Assign(*other->BlockLines);
  }
}

// Searches from the back, so the last match wins; null entries are skipped, and the list keeps
// ownership.
TExtension* LastExtensionOfKind(TExtensionList* list, TExtensionKind kind) {
  if (list == nullptr) return nullptr;
  const auto found = std::find_if(list->rbegin(), list->rend(), [kind](const auto& extension) {
    return extension && extension->Kind == kind;
  });
  return found == list->rend() ? nullptr : found->get();
}

void RaiseGifError(const char* message) { throw graphics::EInvalidGraphicOperation(message); }

}  // namespace telso::gif
