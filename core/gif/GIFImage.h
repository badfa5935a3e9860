// The GIF picture model and its writer.
//
// A TGIFImage is a graphic made of TGIFFrame objects. Frames hold a platform
// bitmap and, once encoded, a shared TGIFItem with the frame's colour table and
// LZW image data; images share their logical-screen data (TGIFData: global
// colour table, comment). Assigning images or frames to one another shares
// these objects by reference instead of copying them.
//
// Writing (SaveToStream, WriteData, SaveToFile, WriteGifStream) first encodes
// every frame without image data: a 1-, 4- or 8-bit bitmap with its own
// palette, any other one after reduction to 8 bits (ReduceBitmapColours with
// rmGreyLevels for a frame marked grey, else StandardReduction). A frame
// whose shared item was encoded through another image has its table placed
// as encoding here would have placed it, so every written frame has the
// table its image data was made for. The stream is
// assembled in memory and handed to the target only when complete, so on an
// error the target receives nothing.
//
// Errors: EInvalidGraphicOperation with the texts of core/gif/GifMessages.h;
// EAbort when a progress handler cancels; the reduction's and platform's own
// exceptions pass through unchanged. Reading GIF data is not supported.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/gif/GifMessages.h"
#include "core/gif/Lzw.h"
#include "core/gif/RgbTable.h"
#include "core/graphics/Bitmap.h"
#include "core/graphics/CursorAnimation.h"
#include "core/graphics/Exceptions.h"
#include "core/graphics/Graphic.h"
#include "core/graphics/MemoryStream.h"
#include "core/graphics/Persistent.h"
#include "core/graphics/SharedImage.h"
#include "core/graphics/StringList.h"

namespace telso::gif {

class TGIFImage;

// Logical-screen data, shared between images.
class TGIFData : public graphics::TSharedImage {
 public:
  graphics::TStringList CommentLines;  // one string per line
  std::uint8_t AspectByte = 0;
  std::uint8_t GlobalBits = 0;       // bits per pixel of GlobalTable
  std::uint8_t ColorResolution = 0;  // from a stream that was read; not written
  RgbTable GlobalTable;

 protected:
  void FreeHandle() override { CommentLines.Clear(); }
};

// The encoded form of one frame, shared between frames.
class TGIFItem : public graphics::TSharedImage {
 public:
  // The bytes after the image descriptor and local table: minimum code size,
  // data sub-blocks, terminator. Absent until encoded.
  std::unique_ptr<graphics::TMemoryStream> CodeStream;
  std::int32_t PixelWidth = 0;
  std::int32_t PixelHeight = 0;
  std::uint8_t DescriptorByte = 0;  // from a stream that was read; not written
  std::uint8_t TableBits = 0;       // 1..8
  RgbTable LocalTable;

 protected:
  void FreeHandle() override {
    if (CodeStream) CodeStream->SetSize(0);
  }
};

enum TExtensionKind : std::uint8_t {
  ekGraphicControl = 0,
  ekPlainText = 1,
  ekApplication = 2,
  ekComment = 3
};

// Extension introducer and labels.
inline constexpr std::uint8_t kExtensionIntroducer = 0x21;
inline constexpr std::uint8_t kGraphicControlLabel = 0xF9;
inline constexpr std::uint8_t kPlainTextLabel = 0x01;
inline constexpr std::uint8_t kApplicationLabel = 0xFF;
inline constexpr std::uint8_t kCommentLabel = 0xFE;
inline constexpr std::uint8_t kImageSeparator = 0x2C;
inline constexpr std::uint8_t kTrailer = 0x3B;
// Bytes of FixedBlock written per kind: graphic control (block size 4, packed
// byte, delay 16-bit LE, transparent index, terminator), plain text (block size
// 12 and the text grid), application (block size 11, identifier, code).
inline constexpr int kGraphicControlFixedBytes = 6;
inline constexpr int kPlainTextFixedBytes = 13;
inline constexpr int kApplicationFixedBytes = 12;

std::uint8_t LabelOf(TExtensionKind kind);

class TExtension : public graphics::TPersistent {
 public:
  explicit TExtension(TExtensionKind kind = ekComment) : Kind(kind) {}
  std::string ClassName() const override { return "TExtension"; }
  void Assign(graphics::TPersistent* source) override;

  TExtensionKind Kind;
  std::unique_ptr<graphics::TStringList> BlockLines;  // data sub-blocks; may be absent
  std::array<std::uint8_t, 13> FixedBlock{};
};

using TExtensionList = std::vector<std::unique_ptr<TExtension>>;

// The last non-absent extension of kind, searching from the end; null when
// none or when list is absent.
TExtension* LastExtensionOfKind(TExtensionList* list, TExtensionKind kind);

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

class TGIFFrame : public graphics::TPersistent {
 public:
  explicit TGIFFrame(TGIFImage* owner);
  ~TGIFFrame() override;
  std::string ClassName() const override { return "TGIFFrame"; }

  void Assign(graphics::TPersistent* source) override;
  void AssignTo(graphics::TPersistent* dest) override;

  void ResetFrame();
  void NewFrameBitmap();
  // FrameBitmap when present and not empty, else a new empty bitmap (GIF data
  // is not decoded).
  graphics::TBitmap* EnsureBitmap();
  int FrameWidth();
  int FrameHeight();
  graphics::TStringList& CommentStrings();
  void AssignCommentStrings(const graphics::TStringList& lines);
  void PrepareControlBlock();
  void DrawFrame(graphics::TCanvas& canvas, const graphics::TRect& rect, bool transparent);

  // Each encoding hands its code stream to codeSink, when given, while it is
  // made (LzwCodeSink, core/gif/Lzw.h).
  void EncodeFrameBitmap(LzwCodeSink* codeSink = nullptr);
  // stream: a BMP file image of 1, 4 or 8 bits read in place; a short or
  // inconsistent image is kEncodingErrorMessage and changes nothing.
  void EncodeFrameFromDib(const graphics::TMemoryStream& stream, LzwCodeSink* codeSink = nullptr);
  // The same from the parts of such an image where they lie: the info header
  // (width, positive height, 1, 4 or 8 bits), its colour table entries
  // (4 bytes each; entries past the end stay zero) and its stored rows.
  void EncodeFrameFromRows(const graphics::BitmapInfoHeader& header, std::span<const std::uint8_t> quads,
                           std::span<const std::uint8_t> rows, LzwCodeSink* codeSink = nullptr);

  TGIFImage* OwnerImage;
  std::unique_ptr<graphics::TBitmap> FrameBitmap;
  TGIFItem* ItemData = nullptr;  // one reference held
  std::unique_ptr<TExtensionList> ExtensionList;
  TPoint Offset;
  bool InterlaceFlag = false;
  bool DamagedFlag = false;
  bool GrayFlag = false;
  graphics::TColor KeyColor = graphics::clNone;
  std::uint16_t DelayMs = 0;
  std::uint8_t DisposalCode = 0;
  bool OwnTableFlag = false;

 private:
  // What encoding sets of the frame, its item and its image besides the code
  // stream, kept to be put back when the coder fails.
  struct FramePlacement {
    static FramePlacement Of(const TGIFFrame& frame);
    void Restore(TGIFFrame& frame) const;

    bool ownTable = false;
    std::uint8_t tableBits = 0;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    RgbTable globalTable;
    std::uint8_t globalBits = 0;
    std::uint16_t canvasWidth = 0;
    std::uint16_t canvasHeight = 0;
  };
  // The table bits, the frame's table (the image's global one while it has
  // none, else its own), the size and the image's canvas of an encoded frame.
  void PlaceEncoded(const graphics::BitmapInfoHeader& header);
};

// Clipboard results: the bitmap's own clipboard data and, when every frame is
// encoded, the GIF stream with length prefix under the format "GIF Image".
struct TClipboardData {
  std::uint32_t bitmapFormat = 0;  // kClipboardBitmapFormat when a bitmap is given
  graphics::HBITMAP bitmap = nullptr;
  graphics::HPALETTE palette = nullptr;
  std::uint32_t gifFormat = 0;  // the registered "GIF Image" format, when gifBytes is filled
  std::vector<std::uint8_t> gifBytes;
};
// The platform's bitmap clipboard format.
inline constexpr std::uint32_t kClipboardBitmapFormat = 2;

inline constexpr const char* kGifExtension = "gif";
inline constexpr const char* kGifDescription = "CompuServe GIF Image";
inline constexpr const char* kGifClipboardName = "GIF Image";
// The number the "GIF Image" clipboard format was registered under.
std::uint32_t GifClipboardFormat();

class TGIFImage : public graphics::TGraphic {
 public:
  TGIFImage();
  ~TGIFImage() override;
  std::string ClassName() const override { return "TGIFImage"; }

  void Assign(graphics::TPersistent* source) override;
  void AssignTo(graphics::TPersistent* dest) override;

  void Draw(graphics::TCanvas& canvas, const graphics::TRect& rect) override;
  bool Equals(graphics::TGraphic* graphic) override;
  bool GetEmpty() override;
  int GetWidth() override;
  int GetHeight() override;
  graphics::HPALETTE GetPalette() override;
  bool GetTransparent() override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void SaveToStream(graphics::TMemoryStream& stream) override;
  // The stream of SaveToStream as a file that appears complete or not at all
  // (graphics::AtomicFile); the code streams go to it from where the coder
  // wrote them, not through a copy of the whole stream. The code stream of a
  // large picture that is the image's only frame (with no extensions and no
  // comment) and still to be encoded goes to the file while it is made, from
  // another thread, and is synced to the device as it comes. Every error of
  // the stream's own comes before the file is created.
  void SaveToFile(const std::filesystem::path& path) override;
  void LoadFromStream(graphics::TMemoryStream& stream) override;
  void WriteData(graphics::TMemoryStream& stream);
  void ReadData(graphics::TMemoryStream& stream);
  void SaveToClipboardFormat(TClipboardData& data);
  void LoadFromClipboardFormat(const TClipboardData& data);

  int AppendGraphicFrame(graphics::TGraphic* graphic);
  void ResetImage();
  void ClearFrameList();
  void UpdateCanvasSize();
  graphics::TBitmap* CurrentBitmap();
  int FrameCount() const { return static_cast<int>(FrameList.size()); }
  TGIFFrame* FrameAt(int index) { return FrameList.at(static_cast<std::size_t>(index)).get(); }
  void ReportProgress(graphics::TProgressStage stage, std::uint8_t percent, const std::string& message);

  // Encodes every frame that has no code stream yet, handing each code
  // stream to codeSink, when given, while it is made.
  void EncodePendingFrames(LzwCodeSink* codeSink = nullptr);
  // The whole GIF stream, preceded by its length (32-bit LE) when withLength.
  void WriteGifStream(graphics::TMemoryStream& target, bool withLength);
  std::vector<std::uint8_t> GifBytes(bool withLength = false);

  // The logical screen size; 0 while the image is empty.
  int CanvasWidth();
  int CanvasHeight();

  TGIFData* ScreenData = nullptr;  // one reference held
  std::uint8_t Revision = 0;       // 0 none, 1 "87a", 2 "89a"
  std::vector<std::unique_ptr<TGIFFrame>> FrameList;
  std::int32_t ActiveFrame = -1;
  graphics::TColor BackdropColor = graphics::clNone;
  bool LoopFlag = false;
  std::uint16_t LoopCount = 1;

 private:
  friend class TGIFFrame;
  void CheckSizes();
  // The errors of the stream's own, checked before a file is created.
  void CheckBeforeFile();
  // Writes a frame's code stream after the bytes before it in target.
  using CodeWriter = std::function<void(graphics::TMemoryStream& target, std::span<const std::uint8_t> code)>;
  static void AppendCode(graphics::TMemoryStream& target, std::span<const std::uint8_t> code);
  // The one place the stream's bytes around the code streams are made, for
  // the stream in memory, the file and the streamed save alike: writes them
  // to target and hands each frame's code stream to writeCode where it goes.
  void WriteGifBody(graphics::TMemoryStream& target, bool withLength, const CodeWriter& writeCode);
  TGIFFrame* FrameForReading();

  // The bytes of a one-frame stream before its code stream and after it.
  std::pair<graphics::TMemoryStream, graphics::TMemoryStream> Surroundings();

  // A save whose file takes the code stream while the coder makes it
  // (core/gif/StreamedSave.h).
  friend class StreamedSave;

  std::uint16_t canvasWidth_ = 0;
  std::uint16_t canvasHeight_ = 0;
};

// 2 gives 1, 4 gives 2, ... 256 gives 8; anything else raises kBadColourCountMessage.
int CountToBits(int count);

// Each string as data sub-blocks of at most 255 bytes (a longer string goes on
// in further sub-blocks, an empty one writes nothing), then the 0 terminator.
void WriteSubBlocks(graphics::TMemoryStream& stream, const graphics::TStringList& lines);
void WriteExtensions(graphics::TMemoryStream& stream, const TExtensionList& list);

// Registers "gif" / "CompuServe GIF Image", the clipboard format "GIF Image"
// and the persistent classes; runs at start-up, may be called again.
void RegisterGifFormat();

}  // namespace telso::gif
