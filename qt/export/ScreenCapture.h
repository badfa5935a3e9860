// Reading the screen pixels of a rectangle into a device-format bitmap.
//
// CaptureScreenRect copies what the screen shows inside a rectangle given in
// global (logical) screen coordinates, so any window, menu or tooltip lying
// over that area is part of the picture. The screen read is the one holding
// the rectangle's centre; a part of the rectangle outside that screen stays
// black. On a high-density screen the bitmap has the screen's own pixels
// (the rectangle's size times the device pixel ratio).
//
// Where the platform does not let a program read the screen (Wayland, the
// offscreen and minimal platforms) or the read comes back empty, the widget
// given as `fallback` renders itself into the bitmap instead; without one,
// the result is an empty bitmap.
//
// The bitmap is pfDevice (blue, green, red, 0 per pixel), new and owned by
// the caller. Nothing here throws except std::bad_alloc.
#pragma once

#include "core/graphics/Bitmap.h"

#include <QImage>
#include <QRect>

#include <memory>

class QWidget;

namespace telso::exporting {

std::unique_ptr<graphics::TBitmap> CaptureScreenRect(const QRect& rect, QWidget* fallback = nullptr);

// Whether the running platform lets a program read the screen's pixels.
bool PlatformCanReadScreen();

// The widget's client rectangle in global screen coordinates.
QRect ClientScreenRect(const QWidget& widget);

// Pixel-exact conversions between a picture and a pfDevice bitmap: each
// pixel's red, green and blue are kept, alpha is dropped (a picture with
// alpha is taken as if composed over black, as Qt's RGB32 form has it).
std::unique_ptr<graphics::TBitmap> BitmapFromImage(const QImage& image);
QImage ImageFromBitmap(const graphics::TBitmap& bitmap);

}  // namespace telso::exporting
