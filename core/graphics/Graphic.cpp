#include "core/graphics/Graphic.h"

#include <algorithm>
#include <span>

#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/graphics/MemoryStream.h"

namespace telso::graphics {

TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) != clSystemColor) return color;
  switch (color & 0xFFu) {
    case 5: return clWhite;    // window background
    case 8: return clBlack;    // window text
    case 15: return 0xF0F0F0;  // button face
    default: return clBlack;
  }
}

void TGraphic::SetTransparent(bool value) {
  if (value != transparent_) {
    transparent_ = value;
    Changed();
  }
}

bool TGraphic::Equals(TGraphic* other) {
  if (other == nullptr || other->GetEmpty() != GetEmpty()) return false;
  if (GetEmpty()) return true;
  TMemoryStream mine;
  TMemoryStream theirs;
  SaveToStream(mine);
  other->SaveToStream(theirs);
  return std::ranges::equal(mine.Bytes(), theirs.Bytes());
}

void TGraphic::Changed() {
  modified_ = true;
  if (OnChange) OnChange(*this);
}

void TGraphic::Progress(TProgressStage stage, std::uint8_t percent, bool redrawNow, const TRect& rect,
                        const std::string& message) {
  if (OnProgress) OnProgress(*this, stage, percent, redrawNow, rect, message);
}

void TGraphic::SaveToFile(const std::filesystem::path& path) {
  // The stream is complete in memory before the file is touched, and the file
  // replaces the old one only once fully written.
  TMemoryStream bytes;
  SaveToStream(bytes);
  WriteFileAtomically(path, std::span<const std::uint8_t>(bytes.Memory(), bytes.Size()));
}

}  // namespace telso::graphics
