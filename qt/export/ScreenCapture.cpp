/*
 * Moves pixels between the screen, Qt images and TBitmap. CaptureScreenRect tries the screen
 * first, through GrabScreen, and renders the fallback widget when that yields no image;
 * BitmapFromImage then copies the result into a pfDevice bitmap. ImageFromBitmap goes the other
 * way. Rectangles are in logical coordinates while images hold device pixels, so a capture can
 * have more pixels than its rectangle.
 */
#include "qt/export/ScreenCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace telso::exporting {
namespace {

// Byte offsets of a pfDevice pixel.
constexpr int kBlue = 0;
constexpr int kGreen = 1;
constexpr int kRed = 2;
constexpr int kUnused = 3;
constexpr int kDeviceBytesPerPixel = 4;

QScreen* ScreenHolding(const QRect& rect, QWidget* fallback) {
  // The centre decides for a rectangle spanning several screens; a centre on no screen falls
  // through to the widget's screen, then the primary one.
  if (QScreen* screen = QGuiApplication::screenAt(rect.center())) return screen;
  if (fallback != nullptr && fallback->screen() != nullptr) return fallback->screen();
  return QGuiApplication::primaryScreen();
}

// The screen's pixels of rect, or a null image when the screen cannot be read.
QImage GrabScreen(const QRect& rect, QWidget* fallback) {
  QScreen* screen = ScreenHolding(rect, fallback);
  if (screen == nullptr) return {};
  const QRect geometry = screen->geometry();
  // Only this one screen is read, so any part of rect on a neighbouring screen comes out black.
  const QRect visible = rect.intersected(geometry);
  if (visible.isEmpty()) return {};
  // Window 0 reads the whole screen, in coordinates relative to the screen.
  const QPixmap part = screen->grabWindow(0, visible.x() - geometry.x(), visible.y() - geometry.y(),
                                          visible.width(), visible.height());
  if (part.isNull() || part.width() <= 0 || part.height() <= 0) return {};
  if (visible == rect) return part.toImage();

  // A rectangle reaching off the screen: what lies outside carries no pixels.
  const qreal ratio = part.devicePixelRatio();
  // Sized in device pixels: a rect 100 wide at ratio 1.5 gives 150.
  QImage whole(static_cast<int>(std::lround(rect.width() * ratio)),
               static_cast<int>(std::lround(rect.height() * ratio)), QImage::Format_RGB32);
  whole.fill(Qt::black);
  QImage partImage = part.toImage();
  // The target has ratio 1, so a part still carrying its own ratio would be drawn shrunk. The
  // offset below is already in device pixels: rect x -10, visible x 0, ratio 1.5 gives 15.
  partImage.setDevicePixelRatio(1);
  QPainter painter(&whole);
  painter.drawImage(QPoint(static_cast<int>(std::lround((visible.x() - rect.x()) * ratio)),
                           static_cast<int>(std::lround((visible.y() - rect.y()) * ratio))),
                    partImage);
  return whole;
}

}  // namespace

bool PlatformCanReadScreen() {
  const QString platform = QGuiApplication::platformName();
  return !platform.startsWith(QLatin1String("wayland")) && platform != QLatin1String("offscreen") &&
         platform != QLatin1String("minimal");
}

QRect ClientScreenRect(const QWidget& widget) {
  return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

std::unique_ptr<graphics::TBitmap> CaptureScreenRect(const QRect& rect, QWidget* fallback) {
  if (rect.width() <= 0 || rect.height() <= 0) return std::make_unique<graphics::TBitmap>();
  QImage pixels;
  if (PlatformCanReadScreen()) pixels = GrabScreen(rect, fallback);
  // The grab covers the whole widget, not rect, so the bitmap's size may differ from the one asked
  // for.
  if (pixels.isNull() && fallback != nullptr) pixels = fallback->grab().toImage();
  if (pixels.isNull()) return std::make_unique<graphics::TBitmap>();
  return BitmapFromImage(pixels);
}

std::unique_ptr<graphics::TBitmap> BitmapFromImage(const QImage& image) {
  // A fixed 32-bit format lets each scan line be read as QRgb, whatever format came in.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const int width = rgb.width();
  const int height = rgb.height();
  auto bitmap = std::make_unique<graphics::TBitmap>(width, height, graphics::pfDevice);
  for (int y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    // Fetched anew for each row, so the bitmap's row order and stride don't matter here.
    std::uint8_t* to = bitmap->ScanLine(y);
    if constexpr (std::endian::native == std::endian::little) {
      // 0xffRRGGBB in memory is blue, green, red, 0xff: the device layout
      // once the last byte is cleared.
      for (int x = 0; x < width; ++x, to += kDeviceBytesPerPixel) {
        // For example, 0xFF112233 becomes 0x00112233, stored as bytes 33 22 11 00.
        const std::uint32_t pixel = from[x] & 0x00FFFFFFu;
        std::memcpy(to, &pixel, sizeof pixel);
      }
    } else {
      for (int x = 0; x < width; ++x, to += kDeviceBytesPerPixel) {
        const QRgb pixel = from[x];
        to[kBlue] = static_cast<std::uint8_t>(qBlue(pixel));
        to[kGreen] = static_cast<std::uint8_t>(qGreen(pixel));
        to[kRed] = static_cast<std::uint8_t>(qRed(pixel));
        to[kUnused] = 0;
      }
    }
  }
  return bitmap;
}

QImage ImageFromBitmap(const graphics::TBitmap& bitmap) {
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
  for (int y = 0; y < bitmap.Height(); ++y) {
    auto* to = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < bitmap.Width(); ++x) {
      // GetPixel hides the bitmap's layout, so this loop needs no byte-order branch.
      const graphics::TColor colour = bitmap.GetPixel(x, y);
      to[x] = qRgb(graphics::RedOf(colour), graphics::GreenOf(colour), graphics::BlueOf(colour));
    }
  }
  return image;
}

}  // namespace telso::exporting
