/*
 * Notifies of changes to a graphic, compares graphics by content and saves them to a file.
 * Equality and saving both go through SaveToStream into a memory buffer, so two graphics match
 * when their written bytes do.
 */
#include "platform/graphics/Graphic.h"

#include <fstream>
#include <system_error>

#include "platform/graphics/Exceptions.h"
#include "platform/graphics/MemoryStream.h"

namespace telso::graphics {

// Only a color whose top byte matches clSystemColor is looked up, by its low byte: 15 gives
// 0xF0F0F0, an unlisted 200 gives black.
TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) != clSystemColor) return color;
  switch (color & 0xFFu) {
    case 5:  return clWhite;     // window background
    case 8:  return clBlack;     // window text
    case 15: return 0xF0F0F0;    // button face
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
  // Both are empty by now, so they are equal without being written out.
  if (GetEmpty()) return true;
  TMemoryStream mine;
  TMemoryStream theirs;
  SaveToStream(mine);
  other->SaveToStream(theirs);
  return mine.Vector() == theirs.Vector();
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
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path full = fs::absolute(path, ec);
  const std::string shown = (ec ? path : full).string();
  fs::path temporary = path;
  temporary += ".tmp-save";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) throw EFCreateError(CreateFileErrorMessage(shown));
  try {
    TMemoryStream bytes;
    SaveToStream(bytes);
    out.write(reinterpret_cast<const char*>(bytes.Memory()), static_cast<std::streamsize>(bytes.Size()));
    // Closing flushes the buffered bytes, so a late write failure shows in the stream state before
    // the rename touches the target.
    out.close();
    if (!out) throw EFCreateError(CreateFileErrorMessage(shown));
    fs::rename(temporary, path, ec);
    if (ec) throw EFCreateError(CreateFileErrorMessage(shown));
  } catch (...) {
    out.close();
    // The error_code overload keeps a failed removal from throwing in place of the exception
    // passed on below.
    fs::remove(temporary, ec);
    throw;
  }
}

}  // namespace telso::graphics
