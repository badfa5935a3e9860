// The screen's pixels inside a rectangle, as a bitmap of the display's own
// format (pfDevice, 32-bit BGRX): what the screen shows there, windows lying
// over it included.
#pragma once

#include <memory>

namespace telso::graphics {
class TBitmap;
}

namespace telso::win {

// The rectangle in screen coordinates; the caller owns the bitmap. Copies
// from the screen's device context with BitBlt (SRCCOPY) and reads the copy
// with GetDIBits; the screen context is released on every path.
std::unique_ptr<graphics::TBitmap> CaptureScreenRect(int left, int top, int right, int bottom);

}  // namespace telso::win
