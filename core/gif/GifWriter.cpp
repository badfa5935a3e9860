/*
 * Turns encoded frames into the bytes of a GIF stream. WriteGifBody alone fixes the order of
 * header, tables, extensions, frames and trailer, and hands each code stream to a callback, which
 * decides whether it is appended in memory, written to a file or dropped to split the bytes around
 * it. SaveToFile and WriteGifStream refuse an empty frame list, encode pending frames and check
 * sizes first, because WriteGifBody itself checks no sizes or offsets.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "core/gif/GIFImage.h"
#include "core/gif/StreamedSave.h"
#include "core/graphics/AtomicFile.h"
#include "core/graphics/HugePages.h"

namespace telso::gif {

namespace {

using graphics::TMemoryStream;

// "GIF" and the two revisions; revision 0 writes three zero bytes.
constexpr char kSignature[3] = {'G', 'I', 'F'};
constexpr char kRevisionText[3][3] = {{0, 0, 0}, {'8', '7', 'a'}, {'8', '9', 'a'}};
// Screen packed byte: global table present; image packed byte: local table, interlaced.
constexpr std::uint8_t kGlobalTableFlag = 0x80;
constexpr std::uint8_t kLocalTableFlag = 0x80;
constexpr std::uint8_t kInterlacedFlag = 0x40;
// Application extension that makes viewers repeat the frames LoopCount times.
constexpr std::uint8_t kLoopBlockHead[14] = {
    kExtensionIntroducer, kApplicationLabel, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr std::uint8_t kLoopSubBlockSize = 0x03;
constexpr std::uint8_t kLoopSubBlockId = 0x01;
// Room reserved for everything of a stream but the code streams: header,
// tables, descriptors and extensions of the usual pictures.
constexpr std::size_t kStreamHeadRoom = 4096;

// Keeps only the low 16 bits, so 65536 would be written as 0 and -1 as 65535; CheckSizes has to
// refuse such values beforehand.
void WriteLE16(TMemoryStream& s, std::uint32_t value) {
  std::uint8_t bytes[2];
  graphics::WriteLE16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
  s.Write(bytes, 2);
}

void WriteTable(TMemoryStream& s, const RgbTable& table) {
  const int count = std::clamp(table.EntryCount, 0, kMaxTableEntries);
  for (int i = 0; i < count; ++i) {
    const RgbTriplet& t = table.Entries[static_cast<std::size_t>(i)];
    const std::uint8_t rgb[3] = {t.red, t.green, t.blue};
    s.Write(rgb, 3);
  }
}

}  // namespace

// A count of 0 raises too, so callers test for an empty table first.
int CountToBits(int count) {
  for (int bits = 1; bits <= 8; ++bits)
    if (count == (1 << bits)) return bits;
  RaiseGifError(kBadColourCountMessage);
}

void WriteSubBlocks(TMemoryStream& stream, const graphics::TStringList& lines) {
  for (const std::string& line : lines.Lines()) {
    // A line of 600 bytes becomes blocks of 255, 255 and 90. An empty line skips the loop, because
    // a size byte of 0 would end the chain before the remaining lines.
    for (std::size_t at = 0; at < line.size(); at += kSubBlockBytes) {
      const std::size_t n = std::min<std::size_t>(kSubBlockBytes, line.size() - at);
      stream.WriteByte(static_cast<std::uint8_t>(n));
      stream.Write(line.data() + at, n);
    }
  }
  stream.WriteByte(0);
}

void WriteExtensions(TMemoryStream& stream, const TExtensionList& list) {
  // Stands in for absent BlockLines, so that the terminator is still written.
  static const graphics::TStringList kNoLines;
  for (const auto& e : list) {
    if (!e) continue;
    stream.WriteByte(kExtensionIntroducer);
    stream.WriteByte(LabelOf(e->Kind));
    const graphics::TStringList& lines = e->BlockLines ? *e->BlockLines : kNoLines;
    switch (e->Kind) {
      // The six fixed bytes already include the terminator, so no sub-blocks follow.
      case ekGraphicControl: stream.Write(e->FixedBlock.data(), kGraphicControlFixedBytes); break;
      case ekPlainText:
        stream.Write(e->FixedBlock.data(), kPlainTextFixedBytes);
        WriteSubBlocks(stream, lines);
        break;
      case ekApplication:
        stream.Write(e->FixedBlock.data(), kApplicationFixedBytes);
        WriteSubBlocks(stream, lines);
        break;
      default: WriteSubBlocks(stream, lines);
    }
  }
}

// GIF holds the logical screen and every frame's place in unsigned 16 bits;
// larger values, and negative offsets, would be written truncated as a
// corrupt file.
void TGIFImage::CheckSizes() {
  for (auto& frame : FrameList) {
    // The descriptor carries the item's size, which may differ from the frame's, so the larger one
    // must fit. 64-bit sums cannot overflow with a 32-bit offset: width 65000 at x 535 just
    // passes, at x 536 it is refused.
    const std::int64_t width = std::max<std::int64_t>(frame->FrameWidth(), frame->ItemData->PixelWidth);
    const std::int64_t height = std::max<std::int64_t>(frame->FrameHeight(), frame->ItemData->PixelHeight);
    if (width > kMaxGifDimension || height > kMaxGifDimension || frame->Offset.x < 0 || frame->Offset.y < 0 ||
        width + frame->Offset.x > kMaxGifDimension || height + frame->Offset.y > kMaxGifDimension)
      RaiseGifError(kTooLargeMessage);
  }
}

void TGIFImage::CheckBeforeFile() {
  CheckSizes();
  // Called only for its error. WriteGifBody makes the same call, but by then SaveToFile has
  // already created its file.
  if (ScreenData->GlobalTable.EntryCount != 0) CountToBits(ScreenData->GlobalTable.EntryCount);
}

void TGIFImage::AppendCode(TMemoryStream& target, std::span<const std::uint8_t> code) { target.Write(code); }

std::pair<TMemoryStream, TMemoryStream> TGIFImage::Surroundings() {
  TMemoryStream head;
  TMemoryStream tail;
  // At the code stream, the bytes gathered so far move to head and tail is emptied, so tail ends
  // up with only what follows. The code itself is not kept. With several frames, head would run
  // their descriptors together, hence one frame only.
  WriteGifBody(tail, false, [&head](TMemoryStream& before, std::span<const std::uint8_t>) {
    head.Write(before.Bytes());
    before.SetSize(0);
  });
  return {std::move(head), std::move(tail)};
}

void TGIFImage::SaveToFile(const std::filesystem::path& path) {
  if (FrameList.empty()) RaiseGifError(kNoDataMessage);
  if (StreamedSave::Suits(*this)) {
    StreamedSave streamed(*this, path);
    EncodePendingFrames(&streamed);
    // When Finish returns false the ordinary path below takes over; frames that already have a
    // code stream are not encoded again.
    if (streamed.Finish()) return;
  }
  EncodePendingFrames();
  CheckBeforeFile();
  graphics::AtomicFile file(path);
  TMemoryStream pending;  // the bytes between the code streams
  WriteGifBody(pending, false, [&file](TMemoryStream& before, std::span<const std::uint8_t> code) {
    file.Write(before.Bytes());
    // Emptied so that the next call writes only the bytes added since this one.
    before.SetSize(0);
    file.Write(code);
  });
  // What follows the last code stream, at least the trailer, reaches no callback and is still in
  // pending.
  file.Write(pending.Bytes());
  file.Commit();
}

void TGIFImage::WriteGifStream(TMemoryStream& target, bool withLength) {
  if (FrameList.empty()) RaiseGifError(kNoDataMessage);
  EncodePendingFrames();
  CheckSizes();
  if (target.Position() != target.Size()) {
    // Over bytes the target holds: assembled apart, so that a failure leaves them.
    TMemoryStream whole;
    WriteGifBody(whole, withLength, AppendCode);
    target.Write(whole.Bytes());
    return;
  }
  // Appended straight to the target; should anything fail on the way, the
  // target is cut back to where it was, so it receives nothing.
  const std::size_t start = target.Position();
  const std::size_t startSize = target.Size();
  std::size_t codeBytes = 0;
  for (auto& frame : FrameList) {
    if (frame->ItemData->CodeStream) codeBytes += frame->ItemData->CodeStream->Size();
  }
  try {
    // An estimate that avoids regrowing: 4 bytes for the length prefix, the code streams and room
    // for the rest.
    const std::size_t room = std::max(startSize, start + 4 + codeBytes + kStreamHeadRoom);
    target.Reserve(room);
    graphics::AdviseHugePages(target.Memory(), room);
    WriteGifBody(target, withLength, AppendCode);
  } catch (...) {
    target.SetSize(startSize);
    target.SetPosition(start);
    throw;
  }
}

// Every frame must be encoded by now. A callback may empty target, which makes earlier positions
// invalid, so withLength is only for callbacks that append. Besides writing, this updates
// Revision, the canvas size and the TableBits of frames with their own table.
void TGIFImage::WriteGifBody(TMemoryStream& target, bool withLength, const CodeWriter& writeCode) {
  const std::size_t lengthAt = target.Position();
  if (withLength) {
    const std::uint8_t placeholder[4] = {0, 0, 0, 0};
    target.Write(placeholder, 4);
  }
  // Taken after the prefix, so the length does not count its own 4 bytes.
  const std::size_t streamAt = target.Position();
  TMemoryStream& buffer = target;
  const bool hasComment = !ScreenData->CommentLines.Empty();
  // Comment extensions belong to 89a, so the image's revision is raised and stays raised after the
  // save.
  if (hasComment) Revision = 2;

  buffer.Write(kSignature, 3);
  buffer.Write(kRevisionText[Revision <= 2 ? Revision : 0], 3);

  // Must come before canvasWidth_ and canvasHeight_ are written below.
  UpdateCanvasSize();
  const RgbTable& global = ScreenData->GlobalTable;
  std::uint8_t packed = 0;
  std::uint8_t background = 0;
  if (global.EntryCount != 0) {
    // Both size fields hold bits minus one: 256 entries with GlobalBits 8 give 0x80 + 0x70 + 0x07
    // = 0xF7.
    packed = static_cast<std::uint8_t>(kGlobalTableFlag | ((CountToBits(global.EntryCount) - 1) << 4) |
                                       ((ScreenData->GlobalBits - 1) & 0x07));
    if (BackdropColor != graphics::clNone)
      background = static_cast<std::uint8_t>(std::max(0, TableIndexOfColor(global, BackdropColor)));
  }
  WriteLE16(buffer, canvasWidth_);
  WriteLE16(buffer, canvasHeight_);
  buffer.WriteByte(packed);
  buffer.WriteByte(background);
  buffer.WriteByte(ScreenData->AspectByte);
  WriteTable(buffer, global);

  // Looping needs at least two frames, and the block goes ahead of the first one.
  if (LoopFlag && FrameCount() >= 2) {
    buffer.Write(kLoopBlockHead, sizeof kLoopBlockHead);
    buffer.WriteByte(kLoopSubBlockSize);
    buffer.WriteByte(kLoopSubBlockId);
    WriteLE16(buffer, LoopCount);
    buffer.WriteByte(0);
  }

  for (auto& frame : FrameList) {
    if (frame->ExtensionList) WriteExtensions(buffer, *frame->ExtensionList);
    TGIFItem& item = *frame->ItemData;
    buffer.WriteByte(kImageSeparator);
    WriteLE16(buffer, static_cast<std::uint32_t>(frame->Offset.x));
    WriteLE16(buffer, static_cast<std::uint32_t>(frame->Offset.y));
    WriteLE16(buffer, static_cast<std::uint32_t>(item.PixelWidth));
    WriteLE16(buffer, static_cast<std::uint32_t>(item.PixelHeight));
    std::uint8_t imagePacked = 0;
    if (frame->OwnTableFlag) {
      // 16 entries give 4 bits and a packed byte of 0x83, or 0xC3 when interlaced.
      int bits = 1;
      while ((1 << bits) < item.LocalTable.EntryCount) ++bits;
      item.TableBits = static_cast<std::uint8_t>(bits);
      imagePacked = static_cast<std::uint8_t>(kLocalTableFlag + item.TableBits - 1);
    }
    if (frame->InterlaceFlag) imagePacked = static_cast<std::uint8_t>(imagePacked | kInterlacedFlag);
    buffer.WriteByte(imagePacked);
    if (frame->OwnTableFlag) WriteTable(buffer, item.LocalTable);
    if (item.CodeStream) writeCode(buffer, item.CodeStream->Bytes());
  }

  if (hasComment) {
    buffer.WriteByte(kExtensionIntroducer);
    buffer.WriteByte(kCommentLabel);
    WriteSubBlocks(buffer, ScreenData->CommentLines);
  }
  buffer.WriteByte(kTrailer);

  if (withLength) {
    const std::size_t end = target.Position();
    std::uint8_t length[4];
    graphics::WriteLE32(length, static_cast<std::uint32_t>(end - streamAt));
    // Fills in the placeholder now that the length is known, then returns to the end so that later
    // writes follow the stream.
    target.SetPosition(lengthAt);
    target.Write(length, 4);
    target.SetPosition(end);
  }
}

}  // namespace telso::gif
