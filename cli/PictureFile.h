// Picture files for the gif and reduce commands.
//
// A picture file is read once and no further than its header declares.
// Opening checks that the name is a regular file: a missing or unreadable
// file, a folder, a device or a pipe is std::runtime_error "Cannot open file
// %s" (the full path). A BMP file (1, 4, 8, 16, 24 or 32 bits) has its
// headers read where they lie; a picture wider or higher than a GIF can hold
// (65535) is refused with the GIF encoder's message before any pixel is read;
// then the bytes up to the end of its last row are mapped (or, where the
// system cannot map files, read into one buffer) and the rows stay there:
// 1-, 4-, 8- and 16-bit pictures become a bitmap over those rows, keeping
// their palette; 24- and 32-bit pictures are reduced to 8 bits in that same
// memory. A file that is not a BMP file goes to the foreign picture reader
// (Qt's image readers in telso-oc-cli-qt); without one, or when it reads
// nothing, it is EInvalidGraphic "Bitmap image is not valid". A short or
// inconsistent BMP file is EInvalidGraphic as well.
//
// ParseReductionMethod maps the --method names to the reduction methods and
// throws UsageError for any other name.
#pragma once

#include "core/gif/ColourReduction.h"
#include "core/graphics/Bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace telso::cli {

// The bitmap a gif frame is made from: a palette or 16-bit BMP file's own
// rows, the 8-bit reduction (by `method`) of a 24- or 32-bit one, or the
// foreign reader's bitmap, which the GIF encoder reduces as usual.
std::unique_ptr<graphics::TBitmap> ReadPictureForGif(const std::string& path, gif::TReductionMethod method);

// The BMP file image ReduceBitmapColours(bitmap, 8 bits, method) makes of
// the picture's bitmap, as one block.
std::vector<std::uint8_t> ReducePictureFile(const std::string& path, gif::TReductionMethod method);

// A BMP file's rows may be read after ReadPictureForGif has returned (the
// GIF encoder reads a palette picture's rows where they lie). Throws
// EInvalidGraphic "Bitmap image is not valid" when the file was found cut
// short, shorter than its header declared, while it was read; call it once
// the reading is done and before anything is made of what was read.
// ReducePictureFile checks this itself.
void CheckPictureFileRead();

// Reads a picture file that is not a BMP file; null when it cannot.
using ForeignPictureReader = std::function<std::unique_ptr<graphics::TBitmap>(const std::string& path)>;
void SetForeignPictureReader(ForeignPictureReader reader);

inline constexpr std::string_view kMethodNames = "frequent|grey|boxsplit|fixed7x8x4|fixed6x6x6|pattern";
gif::TReductionMethod ParseReductionMethod(const std::string& name);

// The notice the colour reduction gives before it aborts, for a terminal.
void UseTerminalNotImplementedNotice();

}  // namespace telso::cli
