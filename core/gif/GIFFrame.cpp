/*
 * Holds one GIF frame: its picture as a bitmap, and a reference-counted item with the colour table
 * and LZW code stream, which several frames may share. Assign fills a frame from another frame, an
 * image or a graphic and then has the owning image measure its canvas again. EncodeFrameBitmap
 * picks a source of palette rows, and EncodeFrameFromRows loads the table, places the frame in its
 * image and compresses the rows. PrepareControlBlock looks the key colour up in that table, so it
 * has to run after encoding.
 */
#include <utility>

#include "core/gif/ColourReduction.h"
#include "core/gif/GIFImage.h"
#include "core/graphics/HugePages.h"

namespace telso::gif {

using graphics::TBitmap;
using graphics::TGraphic;
using graphics::TPersistent;

TGIFFrame::TGIFFrame(TGIFImage* owner) : OwnerImage(owner) { ResetFrame(); }

TGIFFrame::~TGIFFrame() {
  FrameBitmap.reset();
  ExtensionList.reset();
  // Gives up this frame's reference instead of deleting the item, since other frames may still
  // hold it.
  graphics::TSharedImage::Release(ItemData);
}

// Takes a new item rather than clearing the old one, which may be shared. The bitmap, the
// extension list and the owner stay as they are, so a caller that wants an empty frame must also
// drop FrameBitmap, as Assign does for a null source.
void TGIFFrame::ResetFrame() {
  auto* item = new TGIFItem;
  item->Reference();
  graphics::TSharedImage::Release(std::exchange(ItemData, item));
  GrayFlag = false;
  DamagedFlag = false;
  KeyColor = graphics::clNone;
  Offset = TPoint{};
  InterlaceFlag = false;
  OwnTableFlag = false;
  DelayMs = 0;
  DisposalCode = 0;
}

void TGIFFrame::NewFrameBitmap() { FrameBitmap = std::make_unique<TBitmap>(); }

// The result is never null and stays owned by the frame. An empty bitmap is replaced by a new one,
// so a pointer from an earlier call may not outlive this one.
TBitmap* TGIFFrame::EnsureBitmap() {
  if (!FrameBitmap || FrameBitmap->Empty()) NewFrameBitmap();
  return FrameBitmap.get();
}

int TGIFFrame::FrameWidth() {
  // With neither bitmap nor codes the width is 0 and no bitmap is created. That matters because
  // TGIFImage::GetEmpty counts the mere presence of a bitmap as content.
  if (!FrameBitmap && !ItemData->CodeStream) return 0;
  return EnsureBitmap()->Width();
}

int TGIFFrame::FrameHeight() {
  if (!FrameBitmap && !ItemData->CodeStream) return 0;
  return EnsureBitmap()->Height();
}

// Asking for the comments creates the extension and its line list when they are absent, so this
// call can change ExtensionList. PrepareControlBlock later removes comment extensions that still
// have no lines.
graphics::TStringList& TGIFFrame::CommentStrings() {
  TExtension* comment = LastExtensionOfKind(ExtensionList.get(), ekComment);
  if (comment == nullptr) {
    if (!ExtensionList) ExtensionList = std::make_unique<TExtensionList>();
    ExtensionList->push_back(std::make_unique<TExtension>(ekComment));
    comment = ExtensionList->back().get();
  }
  if (!comment->BlockLines) comment->BlockLines = std::make_unique<graphics::TStringList>();
  return *comment->BlockLines;
}

void TGIFFrame::AssignCommentStrings(const graphics::TStringList& lines) {
  graphics::TStringList copy;
  copy.Assign(lines);  // lines may be this frame's own list
  CommentStrings().Assign(copy);
}

// The type tests go from special to general. A TGIFImage is also a TGraphic, so it has to be
// caught before the graphic branch, which would take over a plain picture and lose the item, delay
// and disposal.
void TGIFFrame::Assign(TPersistent* source) {
  if (source == nullptr) {
    ResetFrame();
    FrameBitmap.reset();
  } else if (auto* frame = dynamic_cast<TGIFFrame*>(source)) {
    if (frame == this) return;
    // The new reference is taken before the old one is released: both frames may already share
    // this item, and releasing first could destroy it.
    frame->ItemData->Reference();
    graphics::TSharedImage::Release(std::exchange(ItemData, frame->ItemData));
    // A frame from another image may rely on that image's global table, which this owner need not
    // have, so it is marked as carrying its own. TGIFImage::Assign sets the flag back when the two
    // images share their screen data.
    OwnTableFlag = frame->OwnerImage == OwnerImage ? frame->OwnTableFlag : true;
    Offset = frame->Offset;
    InterlaceFlag = frame->InterlaceFlag;
    if (frame->FrameBitmap) {
      NewFrameBitmap();
      FrameBitmap->Assign(frame->FrameBitmap.get());
    }
    KeyColor = frame->KeyColor;
    DelayMs = frame->DelayMs;
    DisposalCode = frame->DisposalCode;
    GrayFlag = frame->GrayFlag;
    DamagedFlag = frame->DamagedFlag;
    // Delay, key colour and disposal were copied as fields, from which PrepareControlBlock builds
    // a control block, so the comment lines are all that is taken from the source's extensions.
    TExtension* comment = LastExtensionOfKind(frame->ExtensionList.get(), ekComment);
    if (comment != nullptr && comment->BlockLines && !comment->BlockLines->Empty())
      AssignCommentStrings(*comment->BlockLines);
  } else if (auto* image = dynamic_cast<TGIFImage*>(source)) {
    if (image->FrameCount() == 0) {
      Assign(nullptr);
      return;
    }
    // An ActiveFrame outside the list, such as -1 after ResetImage, selects frame 0. The list is
    // known to be non-empty here.
    const int index =
        image->ActiveFrame >= 0 && image->ActiveFrame < image->FrameCount() ? image->ActiveFrame : 0;
    Assign(image->FrameAt(index));
    return;
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    if (graphic->GetEmpty()) {
      Assign(nullptr);
      return;
    }
    // The old item holds the table and codes of the previous picture, so it must go before the new
    // picture comes in.
    ResetFrame();
    NewFrameBitmap();
    try {
      FrameBitmap->Assign(graphic);
      if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) FrameBitmap->SetMonochrome(bitmap->Monochrome());
    } catch (...) {
      // A graphic that cannot become a bitmap directly is drawn over fuchsia.
      NewFrameBitmap();
      FrameBitmap->Canvas().SetBrushColor(graphics::clFuchsia);
      FrameBitmap->SetSize(graphic->GetWidth(), graphic->GetHeight());
      FrameBitmap->Canvas().FillRect(graphics::TRect{0, 0, FrameBitmap->Width(), FrameBitmap->Height()});
      FrameBitmap->Canvas().Draw(0, 0, *graphic);
    }
    if (graphic->GetTransparent()) {
      if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) {
        // A bitmap names its own key colour. For other graphics the canvas brush colour serves,
        // which after the fallback above is the fuchsia background, so the areas left undrawn
        // become transparent.
        KeyColor = bitmap->TransparentColor();
      } else {
        KeyColor =
            FrameBitmap->Canvas().GetNearestColor(graphics::ColorToRGB(FrameBitmap->Canvas().BrushColor()));
      }
    }
  } else {
    TPersistent::Assign(source);
  }
  // The offset and picture size may have changed. The image measures just the frames in its list,
  // so a frame not yet added there does not count.
  if (OwnerImage != nullptr) OwnerImage->UpdateCanvasSize();
}

void TGIFFrame::AssignTo(TPersistent* dest) {
  if (dynamic_cast<TGIFFrame*>(dest) != nullptr || dynamic_cast<TGIFImage*>(dest) != nullptr) {
    // The destination does the copying, because the Assign methods of both classes know how to
    // take a frame.
    dest->Assign(this);
  } else if (auto* graphic = dynamic_cast<TGraphic*>(dest)) {
    graphic->Assign(EnsureBitmap());
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic); bitmap != nullptr && KeyColor != graphics::clNone) {
      // A plain bitmap has no GIF extensions, so the key colour is handed over as its transparent
      // colour, matched to a colour its canvas can show.
      bitmap->SetTransparentColor(bitmap->Canvas().GetNearestColor(graphics::ColorToRGB(KeyColor)));
      bitmap->SetTransparent(true);
    }
  } else {
    TPersistent::AssignTo(dest);
  }
}

// Brings the extension list into line with the frame's fields. An existing control block is
// updated even when all the fields are at their defaults; a new one is added just when one of them
// needs it.
void TGIFFrame::PrepareControlBlock() {
  TExtension* control = LastExtensionOfKind(ExtensionList.get(), ekGraphicControl);
  if (control == nullptr && (DelayMs > 0 || KeyColor != graphics::clNone || DisposalCode != 0)) {
    if (!ExtensionList) ExtensionList = std::make_unique<TExtensionList>();
    ExtensionList->push_back(std::make_unique<TExtension>(ekGraphicControl));
    control = ExtensionList->back().get();
    control->FixedBlock[0] = 4;  // block size
    control->FixedBlock[1] = 0;  // packed byte
    control->FixedBlock[5] = 0;  // block terminator
  }
  if (control != nullptr) {
    // A DelayMs of 125 becomes 12: the division drops what is below a hundredth of a second.
    const auto delay = static_cast<std::uint16_t>(DelayMs / 10);  // hundredths of a second
    graphics::WriteLE16(control->FixedBlock.data() + 2, delay);
    // The block stores a table index, not a colour, so LocalTable must already be filled. A key
    // colour missing from the table gives a negative index, and the transparency bit is cleared.
    const int index = TableIndexOfColor(ItemData->LocalTable, KeyColor);
    std::uint8_t packed = control->FixedBlock[1];
    if (index >= 0) {
      control->FixedBlock[4] = static_cast<std::uint8_t>(index);
      packed = static_cast<std::uint8_t>(packed | 0x01);  // transparent colour given
    } else {
      packed = static_cast<std::uint8_t>(packed & ~0x01);
    }
    // The mask 0xE3 clears bits 2 to 4, where the disposal code goes, and keeps the rest. With
    // packed 0x01 and disposal 2 the result is 0x09.
    control->FixedBlock[1] = static_cast<std::uint8_t>((packed & 0xE3) | (DisposalCode << 2));
  }
  if (ExtensionList) {
    // Running from the end keeps the indexes still to be visited valid after an erase.
    for (auto i = ExtensionList->size(); i-- > 0;) {
      const TExtension* e = (*ExtensionList)[i].get();
      if (e != nullptr && e->Kind == ekComment && (!e->BlockLines || e->BlockLines->Empty()))
        ExtensionList->erase(ExtensionList->begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Extension blocks belong to the later GIF revision, so one remaining extension is enough to
    // raise the image to it.
    if (!ExtensionList->empty() && OwnerImage != nullptr) OwnerImage->Revision = 2;
  }
}

void TGIFFrame::DrawFrame(graphics::TCanvas& canvas, const graphics::TRect& rect, bool transparent) {
  TBitmap* bitmap = EnsureBitmap();
  // Both conditions are needed: the image may ask for transparency because of a key colour in a
  // different frame.
  if (transparent && KeyColor != graphics::clNone) {
    canvas.TransparentStretchDraw(rect, *bitmap, KeyColor);
  } else {
    canvas.TransparentStretchDraw(rect, *bitmap, graphics::clNone);
  }
}

// Finds palette rows in one of three ways: straight from a 1, 4 or 8 bit bitmap, through a BMP
// written to memory when such a bitmap offers no stored rows, or through colour reduction for
// other formats.
void TGIFFrame::EncodeFrameBitmap(LzwCodeSink* codeSink) {
  if (!FrameBitmap || FrameBitmap->Empty()) RaiseGifError(kNoDataMessage);
  std::unique_ptr<graphics::TMemoryStream> dib;
  const graphics::TPixelFormat format = FrameBitmap->PixelFormat();
  if (format == graphics::pf1bit || format == graphics::pf4bit || format == graphics::pf8bit) {
    const std::span<const std::uint8_t> rows = FrameBitmap->StoredRows();
    if (!rows.empty()) {
      // The rows lie in the BMP order the coder reads: no copy.
      graphics::BitmapInfoHeader header;
      header.biWidth = FrameBitmap->Width();
      header.biHeight = FrameBitmap->Height();
      header.biBitCount = static_cast<std::uint16_t>(graphics::BitsPerPixelOf(format));
      const std::span<const graphics::RgbQuad> palette = FrameBitmap->PaletteEntries();
      EncodeFrameFromRows(header,
                          std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(palette.data()),
                                                        palette.size() * sizeof(graphics::RgbQuad)),
                          rows, codeSink);
      return;
    }
    dib = std::make_unique<graphics::TMemoryStream>();
    static_cast<const TBitmap&>(*FrameBitmap).SaveToStream(*dib);
    EncodeFrameFromDib(*dib, codeSink);
    return;
  }
  // The reduction's 8-bit image, encoded where the reduction left its rows.
  const TReductionMethod method = GrayFlag ? rmGreyLevels : StandardReduction;
  // The reduced image has to live until the coder returns, because the spans passed below point
  // into it.
  const ReducedBitmap reduced = ReduceBitmapTo8Bits(*FrameBitmap, method);
  if (method == rmGreyLevels) GrayFlag = true;
  EncodeFrameFromRows(
      reduced.head.header,
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(reduced.head.table.data()),
                                    reduced.head.table.size() * sizeof(graphics::RgbQuad)),
      reduced.rows, codeSink);
}

namespace {

// Offsets in a BMP file image.
constexpr std::size_t kOffBitsAt = 10;
constexpr std::size_t kInfoHeaderAt = graphics::kFileHeaderSize;
constexpr std::size_t kColourTableAt = graphics::kFileHeaderSize + graphics::kInfoHeaderSize;

// The headers frames are encoded from: those the coder takes, at most
// kMaxGifDimension pixels each way.
void CheckFrameHeader(const graphics::BitmapInfoHeader& header) {
  if (!LzwTakesHeader(header)) RaiseGifError(kEncodingErrorMessage);
  if (header.biWidth > kMaxGifDimension || header.biHeight > kMaxGifDimension)
    RaiseGifError(kTooLargeMessage);
}

}  // namespace

// Takes a complete BMP file image. The offsets and sizes in it are checked against the real length
// before any span is cut from it.
void TGIFFrame::EncodeFrameFromDib(const graphics::TMemoryStream& stream, LzwCodeSink* codeSink) {
  const std::span<const std::uint8_t> bytes = stream.Bytes();
  if (bytes.size() < kColourTableAt) RaiseGifError(kEncodingErrorMessage);
  const std::uint32_t offBits = graphics::ReadLE32(bytes.data() + kOffBitsAt);
  const graphics::BitmapInfoHeader header = graphics::ParseInfoHeader(bytes.data() + kInfoHeaderAt);
  CheckFrameHeader(header);
  const std::size_t stride = graphics::DibStride(header.biWidth, header.biBitCount);
  // Dividing the remaining bytes by the stride avoids a product that could overflow. For 10 by 4
  // pixels at 8 bits the stride is 12, so at least 48 bytes must follow offBits.
  if (offBits < kColourTableAt || offBits > bytes.size() ||
      (bytes.size() - offBits) / stride < static_cast<std::size_t>(header.biHeight))
    RaiseGifError(kEncodingErrorMessage);
  EncodeFrameFromRows(header, bytes.subspan(kColourTableAt),
                      bytes.subspan(offBits, stride * static_cast<std::size_t>(header.biHeight)), codeSink);
}

// The common end of all encoding routes. The item's table and code stream are replaced, which
// other frames sharing the item see as well.
void TGIFFrame::EncodeFrameFromRows(const graphics::BitmapInfoHeader& header,
                                    std::span<const std::uint8_t> quads, std::span<const std::uint8_t> rows,
                                    LzwCodeSink* codeSink) {
  CheckFrameHeader(header);
  // One entry for each value a pixel can have: 16 at 4 bits, 256 at 8 bits.
  const int colours = 1 << header.biBitCount;

  InterlaceFlag = false;
  LoadColorTableFromQuads(ItemData->LocalTable, quads, colours);
  if (ItemData->CodeStream) {
    ItemData->CodeStream->SetSize(0);
  } else {
    ItemData->CodeStream = std::make_unique<graphics::TMemoryStream>();
  }
  // Room for the largest code stream of the picture, so that it is written
  // without being moved as it grows; memory reserved but not written costs
  // nothing.
  const std::size_t bound =
      LzwLargestOutput(static_cast<std::size_t>(header.biWidth) * static_cast<std::size_t>(header.biHeight));
  ItemData->CodeStream->Reserve(bound);
  // Has to follow Reserve, since the advice applies to the block just reserved.
  graphics::AdviseHugePages(ItemData->CodeStream->Memory(), bound);
  LzwProgress progress;
  if (OwnerImage != nullptr) {
    progress = [owner = OwnerImage](graphics::TProgressStage stage, std::uint8_t percent,
                                    const std::string& message) {
      owner->ReportProgress(stage, percent, message);
    };
  }
  // The frame takes its table and place before its codes are made, so that
  // everything written before the code stream is known while the coder
  // runs (a save can write it out meanwhile); a failure gives them back.
  const FramePlacement before = FramePlacement::Of(*this);
  PlaceEncoded(header);
  try {
    LzwCompressRaster(*ItemData->CodeStream, header, rows, InterlaceFlag, progress, codeSink);
  } catch (const graphics::EAbort&) {
    // Restore writes to the current item, so it must run before ResetFrame exchanges that item for
    // a new one.
    before.Restore(*this);
    ItemData->CodeStream->Clear();  // the item may be shared with other frames
    ResetFrame();
    throw;
  } catch (...) {
    before.Restore(*this);
    // A partial code stream must never be written later as a finished frame.
    ItemData->CodeStream->Clear();
    throw;
  }
}

// Records what PlaceEncoded may change, and must therefore be taken before it. The table in the
// item is not part of the record.
TGIFFrame::FramePlacement TGIFFrame::FramePlacement::Of(const TGIFFrame& frame) {
  FramePlacement placement;
  placement.ownTable = frame.OwnTableFlag;
  placement.tableBits = frame.ItemData->TableBits;
  placement.pixelWidth = frame.ItemData->PixelWidth;
  placement.pixelHeight = frame.ItemData->PixelHeight;
  if (frame.OwnerImage != nullptr) {
    placement.globalTable = frame.OwnerImage->ScreenData->GlobalTable;
    placement.globalBits = frame.OwnerImage->ScreenData->GlobalBits;
    placement.canvasWidth = frame.OwnerImage->canvasWidth_;
    placement.canvasHeight = frame.OwnerImage->canvasHeight_;
  }
  return placement;
}

void TGIFFrame::FramePlacement::Restore(TGIFFrame& frame) const {
  frame.OwnTableFlag = ownTable;
  frame.ItemData->TableBits = tableBits;
  frame.ItemData->PixelWidth = pixelWidth;
  frame.ItemData->PixelHeight = pixelHeight;
  if (frame.OwnerImage != nullptr) {
    frame.OwnerImage->ScreenData->GlobalTable = globalTable;
    frame.OwnerImage->ScreenData->GlobalBits = globalBits;
    frame.OwnerImage->canvasWidth_ = canvasWidth;
    frame.OwnerImage->canvasHeight_ = canvasHeight;
  }
}

// Decides between global and own table and enlarges the canvas, using the table just loaded into
// the item.
void TGIFFrame::PlaceEncoded(const graphics::BitmapInfoHeader& header) {
  int tableBits = 1;
  while ((1 << tableBits) < ItemData->LocalTable.EntryCount) ++tableBits;
  ItemData->TableBits = static_cast<std::uint8_t>(tableBits);
  // The first frame encoded while the image has no global table supplies it; later ones keep their
  // own.
  if (OwnerImage != nullptr && OwnerImage->ScreenData->GlobalTable.EntryCount == 0) {
    OwnTableFlag = false;
    OwnerImage->ScreenData->GlobalTable = ItemData->LocalTable;
    OwnerImage->ScreenData->GlobalBits = ItemData->TableBits;
  } else {
    OwnTableFlag = true;
  }
  ItemData->PixelWidth = header.biWidth;
  ItemData->PixelHeight = header.biHeight;
  if (OwnerImage != nullptr) {
    // The canvas can only grow here. With an offset of 10, a width of 100 and a canvas of 80 it
    // becomes 110.
    OwnerImage->canvasWidth_ =
        std::max(OwnerImage->canvasWidth_, static_cast<std::uint16_t>(Offset.x + ItemData->PixelWidth));
    OwnerImage->canvasHeight_ =
        std::max(OwnerImage->canvasHeight_, static_cast<std::uint16_t>(Offset.y + ItemData->PixelHeight));
  }
}

}  // namespace telso::gif
