// The picture registry: which graphic class reads and writes files of an
// extension, the clipboard formats registered by name, and the persistent
// classes known by name. Registration is process-wide; formats register from
// their library's start-up and unregister at shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/graphics/Graphic.h"

namespace telso::graphics {

using GraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

struct TPictureFileFormat {
  std::string extension;    // lower case, without the dot ("gif")
  std::string description;  // shown in file filters ("CompuServe GIF Image")
  std::string className;
  GraphicFactory create;
};

// The first registered clipboard format number; every name gets one number
// for the life of the process.
inline constexpr std::uint32_t kFirstRegisteredClipboardFormat = 0xC000;
std::uint32_t RegisterClipboardFormat(const std::string& name);
// The format number of a name registered earlier; 0 when none.
std::uint32_t FindClipboardFormat(const std::string& name);
// The registered name of a format number; empty when none.
std::string ClipboardFormatName(std::uint32_t format);

void RegisterFileFormat(TPictureFileFormat format);
void RegisterClipboardGraphic(std::uint32_t clipboardFormat, const std::string& className);
// Removes every file and clipboard registration of the class.
void UnregisterGraphicClass(const std::string& className);
// Extension compared without case, with or without a leading dot.
const TPictureFileFormat* FindFileFormat(std::string_view extension);
// The class registered for a clipboard format; empty when none.
std::string FindClipboardGraphic(std::uint32_t clipboardFormat);

void RegisterPersistentClass(const std::string& className);
bool IsPersistentClassRegistered(const std::string& className);

}  // namespace telso::graphics
