#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "gif/GIFImage.h"
#include "platform/graphics/AtomicFile.h"
#include "platform/graphics/HugePages.h"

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
constexpr std::int64_t kMaxGifDimension = 65535;
// Room reserved for everything of a stream but the code streams: header,
// tables, descriptors and extensions of the usual pictures.
constexpr std::size_t kStreamHeadRoom = 4096;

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

int CountToBits(int count) {
  for (int bits = 1; bits <= 8; ++bits)
    if (count == (1 << bits)) return bits;
  RaiseGifError(kBadColourCountMessage);
}

void WriteSubBlocks(TMemoryStream& stream, const graphics::TStringList& lines) {
  for (const std::string& line : lines.Lines()) {
    for (std::size_t at = 0; at < line.size(); at += kSubBlockBytes) {
      const std::size_t n = std::min<std::size_t>(kSubBlockBytes, line.size() - at);
      stream.WriteByte(static_cast<std::uint8_t>(n));
      stream.Write(line.data() + at, n);
    }
  }
  stream.WriteByte(0);
}

void WriteExtensions(TMemoryStream& stream, const TExtensionList& list) {
  static const graphics::TStringList kNoLines;
  for (const auto& e : list) {
    if (!e) continue;
    stream.WriteByte(kExtensionIntroducer);
    stream.WriteByte(LabelOf(e->Kind));
    const graphics::TStringList& lines = e->BlockLines ? *e->BlockLines : kNoLines;
    switch (e->Kind) {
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
    const std::int64_t width = std::max<std::int64_t>(frame->FrameWidth(), frame->ItemData->PixelWidth);
    const std::int64_t height = std::max<std::int64_t>(frame->FrameHeight(), frame->ItemData->PixelHeight);
    if (width > kMaxGifDimension || height > kMaxGifDimension || frame->Offset.x < 0 || frame->Offset.y < 0 ||
        width + frame->Offset.x > kMaxGifDimension || height + frame->Offset.y > kMaxGifDimension)
      RaiseGifError(kTooLargeMessage);
  }
}

void TGIFImage::CheckBeforeFile() {
  CheckSizes();
  if (ScreenData->GlobalTable.EntryCount != 0) CountToBits(ScreenData->GlobalTable.EntryCount);
}

void TGIFImage::AppendCode(TMemoryStream& target, std::span<const std::uint8_t> code) { target.Write(code); }

// The code stream of a one-frame image on its way to the file while the
// coder makes it. When the coder starts, the bytes before the code stream
// (which the frame's placement fixes before its codes are made) are written
// and a writer thread is started; at the row notices the coder hands it
// what it has completed, a piece at a time, and the writer writes what it
// has been handed and, half a megabyte at a time, syncs it to the device:
// the sync of the commit, which on a disk grows with the bytes not yet
// synced, then has only what came after the last of them left to wait for
// (docs/performance.md).
// When the coder ends, the writer is stopped; the rest of the code stream
// and the bytes after it are written then and the file committed. The
// writer reads only bytes the coder has finished with, from a stream that
// has room for the largest code stream of the picture and so never moves.
class TGIFImage::StreamedSave {
 public:
  // From this many pixels on a picture's code stream is written while it is
  // made: a smaller one takes less time to write than a thread to start.
  static constexpr std::int64_t kPixels = std::int64_t{1} << 19;
  // Bytes handed to the writer at once; it takes more at once when its
  // syncs take longer than the coder takes to make them.
  static constexpr std::size_t kPiece = std::size_t{64} << 10;
  // Bytes written from which the writer syncs them: a sync has a cost of
  // its own, and one that is still running when the coder ends is waited for.
  static constexpr std::size_t kSyncBytes = std::size_t{512} << 10;

  // A large frame still to be encoded, the image's only one, with nothing
  // around it that the bytes before its code stream would only be settled
  // for when it has been encoded (extensions, their control block, a
  // comment): working that out ahead would change the image when the coder
  // then fails.
  static bool Suits(TGIFImage& image) {
    if (image.FrameList.size() != 1 || !image.ScreenData->CommentLines.Empty()) return false;
    const TGIFFrame& frame = *image.FrameList.front();
    const auto& code = frame.ItemData->CodeStream;
    if ((code && code->Size() != 0) || !frame.FrameBitmap) return false;
    if ((frame.ExtensionList && !frame.ExtensionList->empty()) || frame.DelayMs != 0 ||
        frame.KeyColor != graphics::clNone || frame.DisposalCode != 0)
      return false;
    return std::int64_t{frame.FrameBitmap->Width()} * frame.FrameBitmap->Height() >= kPixels;
  }

  StreamedSave(TGIFImage& image, const std::filesystem::path& path) : image_(image), path_(path) {
    image_.streamedSave_ = this;
  }
  // An unfinished file vanishes.
  ~StreamedSave() {
    Stop();
    image_.streamedSave_ = nullptr;
  }
  StreamedSave(const StreamedSave&) = delete;
  StreamedSave& operator=(const StreamedSave&) = delete;

  void Notice(const TMemoryStream& code, graphics::TProgressStage stage) {
    switch (stage) {
      case graphics::psStarting: Start(code); break;
      case graphics::psRunning: HandOn(code); break;
      default: Stop(); break;
    }
  }

  // Stops and waits for the writer.
  void Stop() noexcept {
    if (!writer_.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_one();
    writer_.join();
  }

  // After the coder has ended: writes the rest and commits; false when
  // nothing was written this way, and the image is saved as usual.
  bool Finish() {
    Stop();
    if (!file_) return false;
    if (error_) std::rethrow_exception(error_);
    const TMemoryStream* code =
        image_.FrameList.size() == 1 ? image_.FrameList.front()->ItemData->CodeStream.get() : nullptr;
    auto [head, tail] = image_.Surroundings();
    if (code != code_ || !std::ranges::equal(head.Bytes(), head_.Bytes())) {
      // The image changed while it was coded: the file is made anew.
      file_.reset();
      return false;
    }
    file_->Write(code->Bytes().subspan(written_));
    file_->Write(tail.Bytes());
    file_->Commit();
    return true;
  }

 private:
  void Start(const TMemoryStream& code) {
    if (file_ || image_.FrameList.size() != 1) return;
    const TGIFFrame& frame = *image_.FrameList.front();
    if (frame.ItemData->CodeStream.get() != &code) return;
    const auto pixels = static_cast<std::size_t>(frame.ItemData->PixelWidth) *
                        static_cast<std::size_t>(frame.ItemData->PixelHeight);
    // The stream began empty (see Suits): it never grows past the coder's
    // largest output, its size byte included.
    if (code.Capacity() < LzwLargestOutput(pixels)) return;
    image_.CheckBeforeFile();
    auto [head, tail] = image_.Surroundings();
    file_.emplace(path_);
    file_->Write(head.Bytes());
    head_ = std::move(head);
    code_ = &code;
    base_ = code.Memory();
    try {
      writer_ = std::thread([this] { Write(); });
    } catch (const std::system_error&) {
      // Without a thread the whole code stream is written at the end.
    }
  }

  void HandOn(const TMemoryStream& code) {
    if (&code != code_ || !writer_.joinable()) return;
    const std::size_t size = code.Size();
    if (size - handedOn_ < kPiece) return;
    handedOn_ = size;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      completed_ = size;
    }
    ready_.notify_one();
  }

  // The writer thread.
  void Write() {
    std::size_t done = 0;
    std::size_t synced = 0;
    for (;;) {
      std::size_t to = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return stopping_ || completed_ > done; });
        if (stopping_) break;
        to = completed_;
      }
      try {
        file_->Write(std::span<const std::uint8_t>(base_ + done, to - done));
        done = to;
        if (done - synced >= kSyncBytes) {
          file_->SyncWritten();
          synced = done;
        }
      } catch (...) {
        error_ = std::current_exception();
        break;
      }
    }
    written_ = done;
  }

  TGIFImage& image_;
  const std::filesystem::path& path_;
  std::optional<graphics::AtomicFile> file_;
  TMemoryStream head_;                   // what was written before the code stream
  const TMemoryStream* code_ = nullptr;  // the code stream written
  const std::uint8_t* base_ = nullptr;   // its bytes, which never move
  std::size_t handedOn_ = 0;             // coder: the size last handed on
  std::mutex mutex_;
  std::condition_variable ready_;
  std::size_t completed_ = 0;  // under mutex_: bytes the writer may write
  bool stopping_ = false;      // under mutex_
  std::thread writer_;
  std::size_t written_ = 0;   // writer: bytes written; read after it stopped
  std::exception_ptr error_;  // writer: why it stopped early
};

void TGIFImage::CodeProgress(const TMemoryStream& code, graphics::TProgressStage stage, std::uint8_t percent,
                             const std::string& message) {
  if (streamedSave_ != nullptr) streamedSave_->Notice(code, stage);
  try {
    ReportProgress(stage, percent, message);
  } catch (...) {
    // The code stream is cleared on the way out: the writer stops reading it first.
    if (streamedSave_ != nullptr) streamedSave_->Stop();
    throw;
  }
}

std::pair<TMemoryStream, TMemoryStream> TGIFImage::Surroundings() {
  TMemoryStream head;
  TMemoryStream tail;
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
    EncodePendingFrames();
    if (streamed.Finish()) return;
  }
  EncodePendingFrames();
  CheckBeforeFile();
  graphics::AtomicFile file(path);
  TMemoryStream pending;  // the bytes between the code streams
  WriteGifBody(pending, false, [&file](TMemoryStream& before, std::span<const std::uint8_t> code) {
    file.Write(before.Bytes());
    before.SetSize(0);
    file.Write(code);
  });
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

void TGIFImage::WriteGifBody(TMemoryStream& target, bool withLength, const CodeWriter& writeCode) {
  const std::size_t lengthAt = target.Position();
  if (withLength) {
    const std::uint8_t placeholder[4] = {0, 0, 0, 0};
    target.Write(placeholder, 4);
  }
  const std::size_t streamAt = target.Position();
  TMemoryStream& buffer = target;
  const bool hasComment = !ScreenData->CommentLines.Empty();
  if (hasComment) Revision = 2;

  buffer.Write(kSignature, 3);
  buffer.Write(kRevisionText[Revision <= 2 ? Revision : 0], 3);

  UpdateCanvasSize();
  const RgbTable& global = ScreenData->GlobalTable;
  std::uint8_t packed = 0;
  std::uint8_t background = 0;
  if (global.EntryCount != 0) {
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
    target.SetPosition(lengthAt);
    target.Write(length, 4);
    target.SetPosition(end);
  }
}

}  // namespace telso::gif
