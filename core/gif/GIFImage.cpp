/*
 * Keeps a list of frames together with reference-counted screen data and presents them as one
 * graphic. Assign takes another image, a frame, a bitmap or an animated cursor, while drawing and
 * the size queries work on ActiveFrame. EncodePendingFrames makes the code streams that are still
 * absent and settles which frames use the global colour table. Loading GIF data is refused with an
 * error. The format registers itself during static initialisation.
 */
#include "core/gif/GIFImage.h"

#include <utility>

#include "core/graphics/Picture.h"

namespace telso::gif {

using graphics::TBitmap;
using graphics::TGraphic;
using graphics::TPersistent;

TGIFImage::TGIFImage() {
  ResetImage();
  transparent_ = true;
}

TGIFImage::~TGIFImage() {
  // Cleared first, so that nothing in the teardown can notify a listener about a half-destroyed
  // image.
  OnChange = nullptr;
  graphics::TSharedImage::Release(std::exchange(ScreenData, nullptr));
  ClearFrameList();
}

// The canvas fields keep their old values; CanvasWidth and CanvasHeight return 0 while the image
// is empty. Changed is not called here, which is left to the callers.
void TGIFImage::ResetImage() {
  auto* data = new TGIFData;
  data->Reference();
  graphics::TSharedImage::Release(std::exchange(ScreenData, data));
  ClearFrameList();
  ActiveFrame = -1;
  BackdropColor = graphics::clNone;
  LoopCount = 1;
  LoopFlag = false;
  Revision = 0;
}

void TGIFImage::ClearFrameList() {
  while (!FrameList.empty()) FrameList.erase(FrameList.begin());
}

// Starts from 0, so the canvas can also shrink, unlike in TGIFFrame::PlaceEncoded. A frame 50 wide
// at offset 20 needs a width of 70.
void TGIFImage::UpdateCanvasSize() {
  int width = 0;
  int height = 0;
  for (auto& frame : FrameList) {
    if (!frame) continue;
    width = std::max(width, frame->FrameWidth() + frame->Offset.x);
    height = std::max(height, frame->FrameHeight() + frame->Offset.y);
  }
  canvasWidth_ = static_cast<std::uint16_t>(width);
  canvasHeight_ = static_cast<std::uint16_t>(height);
}

int TGIFImage::CanvasWidth() { return GetEmpty() ? 0 : canvasWidth_; }
int TGIFImage::CanvasHeight() { return GetEmpty() ? 0 : canvasHeight_; }

int TGIFImage::AppendGraphicFrame(TGraphic* graphic) {
  // The frame joins the list before it is filled, because its Assign makes this image measure the
  // listed frames.
  FrameList.push_back(std::make_unique<TGIFFrame>(this));
  ActiveFrame = FrameCount() - 1;
  FrameList.back()->Assign(graphic);
  if (Revision == 0) Revision = 1;
  if (FrameCount() > 1) Revision = 2;
  return ActiveFrame;
}

void TGIFImage::Assign(TPersistent* source) {
  if (source == nullptr) {
    ResetImage();
    Changed();
  } else if (auto* image = dynamic_cast<TGIFImage*>(source)) {
    if (image == this) return;
    // Both images now point at one screen data object, which is what Equals compares. Referencing
    // before releasing keeps it alive if they shared it already.
    image->ScreenData->Reference();
    graphics::TSharedImage::Release(std::exchange(ScreenData, image->ScreenData));
    Revision = image->Revision;
    BackdropColor = image->BackdropColor;
    LoopCount = image->LoopCount;
    LoopFlag = image->LoopFlag;
    ClearFrameList();
    for (auto& from : image->FrameList) {
      auto frame = std::make_unique<TGIFFrame>(this);
      frame->Assign(from.get());
      // The frame's Assign saw two different owners and set the flag. Since the global table is
      // shared here, the source's own choice still holds.
      frame->OwnTableFlag = from->OwnTableFlag;
      FrameList.push_back(std::move(frame));
    }
    // Each frame was assigned before it was in the list, so the canvas measured meanwhile lacks at
    // least the last one. The source's size replaces it.
    canvasWidth_ = image->canvasWidth_;
    canvasHeight_ = image->canvasHeight_;
    ActiveFrame = image->ActiveFrame;
    Changed();
  } else if (auto* frame = dynamic_cast<TGIFFrame*>(source)) {
    // The source may be one of this image's own frames: keep it alive while
    // the frame list is cleared.
    std::unique_ptr<TGIFFrame> keep;
    for (auto& own : FrameList)
      if (own.get() == frame) keep = std::move(own);
    TGIFData* from = frame->OwnerImage != nullptr ? frame->OwnerImage->ScreenData : nullptr;
    // ResetImage releases this image's screen data, which may be the very object to copy from. The
    // extra reference holds it until the fields are copied.
    if (from != nullptr) from->Reference();
    ResetImage();
    if (from != nullptr) {
      ScreenData->AspectByte = from->AspectByte;
      ScreenData->GlobalBits = from->GlobalBits;
      ScreenData->ColorResolution = from->ColorResolution;
      ScreenData->GlobalTable = from->GlobalTable;
      graphics::TSharedImage::Release(from);
    }
    FrameList.push_back(std::make_unique<TGIFFrame>(this));
    ActiveFrame = FrameCount() - 1;
    FrameList.back()->Assign(frame);
    if (Revision == 0) Revision = 1;
    Changed();
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    ResetImage();
    AppendGraphicFrame(bitmap);
    Changed();
  } else if (auto* cursor = dynamic_cast<graphics::TCursorAnimation*>(source)) {
    ResetImage();
    BackdropColor = graphics::clWindow;
    for (const auto& step : cursor->Frames()) {
      AppendGraphicFrame(step.icon.get());
      // Turns sixtieths of a second into milliseconds: 6 gives 100 and 10 gives 166. It must
      // follow the append, whose ResetFrame sets the delay to 0.
      FrameAt(ActiveFrame)->DelayMs = static_cast<std::uint16_t>(step.displayTime60ths * 100 / 6);
    }
    Changed();
  } else {
    TGraphic::Assign(source);
  }
}

void TGIFImage::AssignTo(TPersistent* dest) {
  if (dynamic_cast<TGIFImage*>(dest) != nullptr) {
    dest->Assign(this);
  } else if (dynamic_cast<TGraphic*>(dest) != nullptr) {
    if (GetEmpty()) {
      dest->Assign(nullptr);
    } else if (ActiveFrame >= 0 && ActiveFrame < FrameCount()) {
      FrameAt(ActiveFrame)->AssignTo(dest);
    } else {
      dest->Assign(CurrentBitmap());
    }
  } else {
    TGraphic::AssignTo(dest);
  }
}

// Falls back to frame 0 when ActiveFrame is out of range. Draw, GetWidth and GetHeight have no
// such fallback: they draw nothing or return 0.
TGIFFrame* TGIFImage::FrameForReading() {
  if (FrameList.empty()) return nullptr;
  return FrameAt(ActiveFrame >= 0 && ActiveFrame < FrameCount() ? ActiveFrame : 0);
}

void TGIFImage::Draw(graphics::TCanvas& canvas, const graphics::TRect& rect) {
  if (ActiveFrame >= 0 && ActiveFrame < FrameCount())
    FrameAt(ActiveFrame)->DrawFrame(canvas, rect, GetTransparent());
}

bool TGIFImage::Equals(TGraphic* graphic) {
  auto* other = dynamic_cast<TGIFImage*>(graphic);
  return other != nullptr && other->ScreenData == ScreenData;
}

// Judges by the frame chosen for reading, not by the whole list. A code stream of size 0 counts as
// no code, since a failed encoding leaves one behind.
bool TGIFImage::GetEmpty() {
  TGIFFrame* frame = FrameForReading();
  if (frame == nullptr) return true;
  const bool hasCode = frame->ItemData->CodeStream && frame->ItemData->CodeStream->Size() > 0;
  return !frame->FrameBitmap && !hasCode;
}

int TGIFImage::GetWidth() {
  if (GetEmpty() || ActiveFrame < 0 || ActiveFrame >= FrameCount()) return 0;
  return FrameAt(ActiveFrame)->EnsureBitmap()->Width();
}

int TGIFImage::GetHeight() {
  if (GetEmpty() || ActiveFrame < 0 || ActiveFrame >= FrameCount()) return 0;
  return FrameAt(ActiveFrame)->EnsureBitmap()->Height();
}

graphics::HPALETTE TGIFImage::GetPalette() {
  // Without this test CurrentBitmap would add a frame to an empty image.
  if (FrameList.empty()) return nullptr;
  return CurrentBitmap()->Palette();
}

// One frame with a key colour makes the whole image transparent; DrawFrame then looks at the key
// of the frame it draws.
bool TGIFImage::GetTransparent() {
  if (!transparent_) return false;
  for (auto& frame : FrameList)
    if (frame && frame->KeyColor != graphics::clNone) return true;
  return false;
}

void TGIFImage::SetWidth(int) { RaiseGifError(kCannotResizeMessage); }
void TGIFImage::SetHeight(int) { RaiseGifError(kCannotResizeMessage); }

// On an image without frames this is not a pure query: it assigns an empty bitmap, which resets
// the image, adds a frame and calls Changed. The bitmap returned belongs to the frame.
TBitmap* TGIFImage::CurrentBitmap() {
  if (!FrameList.empty()) return FrameForReading()->EnsureBitmap();
  ActiveFrame = 0;
  TBitmap empty;
  Assign(&empty);
  return FrameAt(ActiveFrame)->EnsureBitmap();
}

void TGIFImage::ReportProgress(graphics::TProgressStage stage, std::uint8_t percent,
                               const std::string& message) {
  Progress(stage, percent, false, graphics::TRect{}, message);
}

void TGIFImage::SaveToStream(graphics::TMemoryStream& stream) { WriteGifStream(stream, false); }
void TGIFImage::WriteData(graphics::TMemoryStream& stream) { WriteGifStream(stream, true); }

void TGIFImage::LoadFromStream(graphics::TMemoryStream&) { RaiseGifError(kReadingUnsupportedMessage); }
void TGIFImage::ReadData(graphics::TMemoryStream&) { RaiseGifError(kReadingUnsupportedMessage); }
void TGIFImage::LoadFromClipboardFormat(const TClipboardData&) { RaiseGifError(kReadingUnsupportedMessage); }

// Offers the first frame as a bitmap, whatever ActiveFrame is. The GIF bytes are added only if
// every frame already has codes, so copying does not start an encoding.
void TGIFImage::SaveToClipboardFormat(TClipboardData& data) {
  if (FrameList.empty()) return;
  TBitmap* bitmap = FrameAt(0)->EnsureBitmap();
  data.bitmapFormat = kClipboardBitmapFormat;
  data.bitmap = bitmap->Handle();
  data.palette = bitmap->Palette();
  for (auto& frame : FrameList)
    if (!frame->ItemData->CodeStream || frame->ItemData->CodeStream->Size() == 0) return;
  data.gifBytes = GifBytes(true);
  data.gifFormat = GifClipboardFormat();
}

std::vector<std::uint8_t> TGIFImage::GifBytes(bool withLength) {
  graphics::TMemoryStream stream;
  WriteGifStream(stream, withLength);
  return stream.Vector();
}

namespace {

// A frame whose item was encoded before may have been encoded through
// another image that shares the item but not this image's screen data, or
// whose frame stood elsewhere. Its table goes where encoding here would have
// put it: into the global table while this image has none, else into the
// frame's own table unless the global one is the very same.
void PlaceEncodedTable(TGIFFrame& frame, TGIFData& screen) {
  if (frame.OwnTableFlag) return;
  const TGIFItem& item = *frame.ItemData;
  if (screen.GlobalTable.EntryCount == 0) {
    // With frames A and B encoded elsewhere and no global table here, A's table becomes the global
    // one. B shares it if its table is equal and otherwise gets its own.
    screen.GlobalTable = item.LocalTable;
    screen.GlobalBits = item.TableBits;
  } else if (screen.GlobalTable != item.LocalTable) {
    frame.OwnTableFlag = true;
  }
}

}  // namespace

void TGIFImage::EncodePendingFrames(LzwCodeSink* codeSink) {
  for (auto& frame : FrameList) {
    auto& code = frame->ItemData->CodeStream;
    // No stream and an empty one both mean pending. When two frames share an item, encoding the
    // first fills it, and the second only has its table placed.
    if (!code || code->Size() == 0) {
      code.reset();
      frame->EncodeFrameBitmap(codeSink);
    } else {
      PlaceEncodedTable(*frame, *ScreenData);
    }
    // Comes after encoding because the transparent index is looked up in the item's table.
    frame->PrepareControlBlock();
  }
}

namespace {

std::uint32_t gifClipboardFormat = 0;

struct GifFormatRegistration {
  GifFormatRegistration() { RegisterGifFormat(); }
  ~GifFormatRegistration() { graphics::UnregisterGraphicClass("TGIFImage"); }
};
// Declared after gifClipboardFormat in this file, and its constructor fills that variable before
// main runs.
const GifFormatRegistration registration;

}  // namespace

void RegisterGifFormat() {
  gifClipboardFormat = graphics::RegisterClipboardFormat(kGifClipboardName);
  graphics::RegisterPersistentClass("TGIFFrame");
  graphics::RegisterPersistentClass("TGIFImage");
  // The registration may run more than once, so an extension already known is not added again.
  if (graphics::FindFileFormat(kGifExtension) == nullptr) {
    graphics::RegisterFileFormat(graphics::TPictureFileFormat{kGifExtension, kGifDescription, "TGIFImage",
                                                              [] { return std::make_unique<TGIFImage>(); }});
    graphics::RegisterClipboardGraphic(gifClipboardFormat, "TGIFImage");
  }
}

std::uint32_t GifClipboardFormat() {
  // Another file's static initialiser may ask before the registration object above is constructed;
  // the format is then registered on demand.
  if (gifClipboardFormat == 0) RegisterGifFormat();
  return gifClipboardFormat;
}

}  // namespace telso::gif
