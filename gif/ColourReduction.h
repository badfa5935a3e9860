// Colour reduction: a platform bitmap of any depth to a palette image of at
// most 256 colours, handed over as a BMP file image in a memory stream
// (file header, info header, colour table, bottom-up rows).
//
// CONTRACT DRAFT (lead): the names below are fixed; the helper that owns this
// file completes the contract comment and may add declarations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/MemoryStream.h"

namespace telso::gif {

enum TReductionMethod : std::uint8_t {
  rmFrequentColours = 0,
  rmBoxSplit = 1,
  rmFixed7x8x4 = 2,
  rmFixed6x6x6 = 3,
  rmChannelPattern = 4,
  rmGreyLevels = 5,
};

// The method used for frames that are not marked grey.
extern TReductionMethod StandardReduction;

// Called before the silent abort when an unsupported reduction is asked for.
// The window sets it (default cursor, information box "Функция не реализована").
// The library itself shows nothing.
using NotImplementedNotice = std::function<void()>;
void SetNotImplementedNotice(NotImplementedNotice notice);

// Returns a new stream at position 0, owned by the caller. Throws
// graphics::EInvalidGraphic "Bitmap image is not valid" for an empty bitmap,
// graphics::EAbort (after the notice) for an unsupported target.
std::unique_ptr<graphics::TMemoryStream> ReduceBitmapColours(const graphics::TBitmap& bitmap,
                                                             graphics::TPixelFormat target,
                                                             TReductionMethod method);

std::unique_ptr<graphics::TMemoryStream> ReduceBitmapToCount(const graphics::TBitmap& bitmap,
                                                             int colours);

}  // namespace telso::gif
