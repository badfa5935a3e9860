// Picture files for the gif and reduce commands.
//
// ReadPicture: a BMP file (1, 4, 8, 24 or 32 bits) is read by our own bitmap
// and keeps its pixel format, so 1-, 4- and 8-bit pictures keep their
// palette; any other picture Qt can read becomes a 32-bit device bitmap, as
// the chart snapshot is. Throws std::runtime_error "Cannot open file %s", and
// EInvalidGraphic for a file that holds no picture.
//
// ParseReductionMethod maps the --method names to the reduction methods and
// throws UsageError for any other name.
#pragma once

#include "gif/ColourReduction.h"
#include "platform/graphics/Bitmap.h"

#include <memory>
#include <string>
#include <string_view>

namespace telso::cli {

std::unique_ptr<graphics::TBitmap> ReadPicture(const std::string& path);

inline constexpr std::string_view kMethodNames = "frequent|grey|boxsplit|fixed7x8x4|fixed6x6x6|pattern";
gif::TReductionMethod ParseReductionMethod(const std::string& name);

// The notice the colour reduction gives before it aborts, for a terminal.
void UseTerminalNotImplementedNotice();

}  // namespace telso::cli
