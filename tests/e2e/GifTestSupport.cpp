/*
 * Turns GIF bytes and bitmaps into pictures that tests can compare pixel by pixel, and builds a
 * sample record as text. File bytes go two ways: through giflib into an RGB32 image, and through a
 * byte walk that does not use giflib, so a stream that decodes can still fail on its layout. The
 * expected picture comes from running the reduction directly and reading its result back. The
 * functions keep no state between calls and report trouble in what they return, as an error text,
 * a failed assertion or a description of the mismatch.
 */
#include "GifTestSupport.h"

#include "core/gif/ColourReduction.h"
#include "core/text/Cp1251.h"
#include "core/text/NumberFormat.h"
#include "tests/support/GoodRecord.h"

#include <QLocale>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace telso::testing {
namespace {

// Borrows the bytes, so the vector has to outlive the giflib handle that reads through it. The
// position never passes the size, which keeps the subtraction in the read callback from wrapping.
struct MemoryReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t position = 0;
};

// Near the end it hands over fewer bytes than asked, then 0: with 3 bytes left and 10 wanted it
// returns 3. giflib treats a short count as a failed read, which is how a truncated stream turns
// into an error.
int ReadFromMemory(GifFileType* gif, GifByteType* to, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t left = reader->bytes->size() - reader->position;
  const std::size_t count = std::min(left, static_cast<std::size_t>(length));
  std::memcpy(to, reader->bytes->data() + reader->position, count);
  reader->position += count;
  return static_cast<int>(count);
}

// Low byte first: 0xFF 0x03 gives 255 + 3 * 256 = 1023. There is no range check, so the caller
// must know that at + 1 is inside the vector.
int Le16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }

}  // namespace

// A file that cannot be opened gives an empty vector, which the layout check then reports as "only
// 0 bytes".
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

DecodedGif DecodeGif(const std::vector<std::uint8_t>& bytes) {
  DecodedGif decoded;
  MemoryReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  // Without a handle there is nothing to close, and the reason is in the out parameter. Once the
  // handle exists, the reason is in gif->Error.
  if (gif == nullptr) {
    decoded.error = GifErrorString(error);
    return decoded;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    decoded.error = GifErrorString(gif->Error);
  } else if (gif->ImageCount > 0) {
    decoded.imageCount = gif->ImageCount;
    const SavedImage& frame = gif->SavedImages[0];
    // A frame's own colour table takes precedence over the global one.
    const ColorMapObject* map = frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    const int width = frame.ImageDesc.Width;
    const int height = frame.ImageDesc.Height;
    // Sized by the frame, not the logical screen; the frame's offset is not applied.
    decoded.image = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<QRgb*>(decoded.image.scanLine(y));
      for (int x = 0; x < width; ++x) {
        const int index = frame.RasterBits[static_cast<std::size_t>(y) * width + x];
        // An index past the end of the table falls back to entry 0, so a bad pixel shows up as a
        // wrong colour instead of reading outside the table.
        const GifColorType& c = map->Colors[index < map->ColorCount ? index : 0];
        row[x] = qRgb(c.Red, c.Green, c.Blue);
      }
    }
  }
  // Closing frees the frames and tables, so the pixels have to be copied out first. A failed slurp
  // also comes through here.
  DGifCloseFile(gif, &error);
  return decoded;
}

::testing::AssertionResult HasSnapshotLayout(const std::vector<std::uint8_t>& b, int width, int height) {
  // The offsets come to 6, 13, 781 and 791. They are fixed because the table is taken as 256
  // entries of 3 bytes, which the packed byte 0xF7 checked below announces.
  constexpr std::size_t kScreen = 6;
  constexpr std::size_t kTable = kScreen + 7;
  constexpr std::size_t kDescriptor = kTable + 768;
  constexpr std::size_t kData = kDescriptor + 10;
  // The least possible is 794 bytes: the code size, an empty block and the trailer after offset
  // 791. The fixed offsets read below are in range only after this check.
  if (b.size() < kData + 3) return ::testing::AssertionFailure() << "only " << b.size() << " bytes";
  if (std::string(b.begin(), b.begin() + 6) != "GIF87a") {
    return ::testing::AssertionFailure() << "signature " << std::string(b.begin(), b.begin() + 6);
  }
  if (Le16(b, kScreen) != width || Le16(b, kScreen + 2) != height) {
    return ::testing::AssertionFailure() << "screen " << Le16(b, kScreen) << "x" << Le16(b, kScreen + 2);
  }
  if (b[kScreen + 4] != 0xF7 || b[kScreen + 5] != 0 || b[kScreen + 6] != 0) {
    return ::testing::AssertionFailure() << "screen packed/background/aspect " << int(b[kScreen + 4]) << "/"
                                         << int(b[kScreen + 5]) << "/" << int(b[kScreen + 6]);
  }
  // Right after the table: the image, no extension block.
  if (b[kDescriptor] != 0x2C) {
    return ::testing::AssertionFailure() << "byte after the table is " << int(b[kDescriptor]);
  }
  if (Le16(b, kDescriptor + 1) != 0 || Le16(b, kDescriptor + 3) != 0 || Le16(b, kDescriptor + 5) != width ||
      Le16(b, kDescriptor + 7) != height || b[kDescriptor + 9] != 0x00) {
    return ::testing::AssertionFailure() << "image descriptor";
  }
  if (b[kData] != 8) return ::testing::AssertionFailure() << "minimum code size " << int(b[kData]);
  // Each step skips a length byte and its data: a 255-byte block at 792 leads to 1048. A length
  // that runs past the end stops the loop at the size check and then fails the comparison below,
  // so b[at + 1] is read only when it is the last byte.
  std::size_t at = kData + 1;
  while (at < b.size() && b[at] != 0) at += 1 + b[at];
  if (at + 2 != b.size()) {
    return ::testing::AssertionFailure() << "image data ends at " << at << " of " << b.size();
  }
  if (b[at + 1] != 0x3B) return ::testing::AssertionFailure() << "trailer " << int(b[at + 1]);
  return ::testing::AssertionSuccess();
}

QImage ReducedSnapshot(const graphics::TBitmap& snapshot) {
  const auto stream = gif::ReduceBitmapColours(snapshot, graphics::pf8bit, gif::StandardReduction);
  graphics::TBitmap reduced;
  // Loading has to begin at the first byte, wherever the reduction left the position.
  stream->SetPosition(0);
  reduced.LoadFromStream(*stream);
  QImage image(reduced.Width(), reduced.Height(), QImage::Format_RGB32);
  for (int y = 0; y < reduced.Height(); ++y) {
    for (int x = 0; x < reduced.Width(); ++x) {
      const graphics::TColor c = reduced.GetPixel(x, y);
      image.setPixel(x, y, qRgb(graphics::RedOf(c), graphics::GreenOf(c), graphics::BlueOf(c)));
    }
  }
  return image;
}

int CountColours(const QImage& image) {
  // In RGB32 the alpha byte is the same for each pixel, so equal colours cannot be counted twice
  // because of it. A null image has no rows and gives 0.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  std::set<QRgb> colours;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    colours.insert(row, row + rgb.width());
  }
  return static_cast<int>(colours.size());
}

std::string FirstDifference(const QImage& actual, const QImage& expected) {
  // Comparing sizes first keeps the pixel reads inside both pictures. Two null images count as
  // equal, so check for a decoding error before relying on an empty result.
  if (actual.size() != expected.size()) {
    return "size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + " instead of " +
           std::to_string(expected.width()) + "x" + std::to_string(expected.height());
  }
  const QImage a = actual.convertToFormat(QImage::Format_RGB32);
  const QImage e = expected.convertToFormat(QImage::Format_RGB32);
  // Goes row by row, so the pixel reported is the leftmost one in the topmost row that differs.
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != e.pixel(x, y)) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               QColor(a.pixel(x, y)).name().toStdString() + " instead of " +
               QColor(e.pixel(x, y)).name().toStdString();
      }
    }
  }
  return {};
}

char RegionalSeparator() { return text::RegionalDecimalSeparator(); }

// The first number, 29.5, is the mean of the last values in the five task rows: 147.5 / 5.
// Changing one of those values breaks that match.
std::string RegionalRecord() {
  const std::vector<std::string> lines = {test_support::Cp1251("ОПЕРАТИВНЫЙ СЧЕТ"),
                                          test_support::Cp1251("7. Испытуемый"),
                                          "OC-0007",
                                          "-",
                                          test_support::Cp1251("Возраст: 30"),
                                          test_support::Cp1251("Образование: высшее"),
                                          test_support::Cp1251("Профессия: оператор"),
                                          test_support::Cp1251("Обследование 1"),
                                          "-",
                                          test_support::RegionalNumber("29.5"),
                                          test_support::RegionalNumber("6.25"),
                                          test_support::Cp1251("ОТВЕТ   КЛЮЧ   ВРЕМЯ"),
                                          test_support::TaskRow("12", "12", "21.5"),
                                          test_support::TaskRow("15", "15", "34.0"),
                                          test_support::TaskRow("7", "8", "27.25"),
                                          test_support::TaskRow("3", "3", "40.0"),
                                          test_support::TaskRow("9", "9", "24.75")};
  return test_support::RecordText(lines);
}

}  // namespace telso::testing
