/*
 * Reads a rectangle of the screen into a new pfDevice bitmap in three steps: the pixels are copied
 * into a memory bitmap, fetched from it as 32-bit rows and moved row by row into the result. A
 * small guard object holds the GDI handles, so a throw between the steps still frees them. An
 * empty or inverted rectangle gives an empty bitmap and touches no device context.
 */
#include "win/ScreenCapture.h"

#include "core/graphics/Bitmap.h"

// After the core's headers: windows.h defines a macro RGB.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace telso::win {
namespace {

// Releases the screen context, the memory context and the copy's bitmap
// also when a step throws.
struct CaptureContexts {
  HDC screen = nullptr;
  HDC memory = nullptr;
  HBITMAP copy = nullptr;
  HGDIOBJ previous = nullptr;
  // The order matters: a bitmap must leave its device context before DeleteObject can free it.
  ~CaptureContexts() {
    if (memory != nullptr && previous != nullptr) ::SelectObject(memory, previous);
    if (copy != nullptr) ::DeleteObject(copy);
    if (memory != nullptr) ::DeleteDC(memory);
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  }
};

}  // namespace

std::unique_ptr<graphics::TBitmap> CaptureScreenRect(int left, int top, int right, int bottom) {
  const RECT rect{left, top, right, bottom};
  const int width = std::max<LONG>(0, rect.right - rect.left);
  const int height = std::max<LONG>(0, rect.bottom - rect.top);
  auto bitmap = std::make_unique<graphics::TBitmap>(width, height, graphics::pfDevice);
  if (width == 0 || height == 0) return bitmap;

  CaptureContexts contexts;
  contexts.screen = ::GetDC(nullptr);
  contexts.memory = ::CreateCompatibleDC(contexts.screen);
  contexts.copy = ::CreateCompatibleBitmap(contexts.screen, width, height);
  if (contexts.memory == nullptr || contexts.copy == nullptr)
    throw std::runtime_error("Out of system resources");
  contexts.previous = ::SelectObject(contexts.memory, contexts.copy);
  ::BitBlt(contexts.memory, 0, 0, width, height, contexts.screen, rect.left, rect.top, SRCCOPY);
  ::SelectObject(contexts.memory, contexts.previous);
  // The copy is out of the context now, as GetDIBits requires, so the destructor has nothing left
  // to put back.
  contexts.previous = nullptr;

  // Top-down 32-bit rows, the layout of a pfDevice bitmap.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks for the top row first, so row y starts at y * rowBytes: at width 3, row
  // 1 starts at byte 12.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(height));
  if (::GetDIBits(contexts.memory, contexts.copy, 0, static_cast<UINT>(height), rows.data(), &info,
                  DIB_RGB_COLORS) == 0) {
    throw std::runtime_error("Out of system resources");
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* target = bitmap->ScanLine(y);
    std::memcpy(target, rows.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
    // The fourth byte of each pixel carries no colour and gets a fixed 0: bytes 3, 7, 11 and so
    // on.
    for (std::size_t x = 3; x < rowBytes; x += 4) target[x] = 0;
  }
  return bitmap;
}

}  // namespace telso::win
