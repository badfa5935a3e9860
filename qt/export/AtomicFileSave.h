// The Save commands' file writing: graphics::AtomicFile (core/graphics/
// AtomicFile.h) for a path given as a QString. The file appears only when it
// is complete; a failure leaves the file it was to replace as it was and
// nothing beside it.
//
// Throws ExportError "Cannot create file %s" (the path as given) when the
// file cannot be created or put in place (missing folder, read-only file or
// folder, a name too long, a device or a named pipe under the name), "Stream
// write error" when the bytes cannot be written (a full device), and "Too
// many open files" when no descriptor is left.
#pragma once

#include "qt/export/FileSystemPath.h"

#include <QString>

#include <filesystem>
#include <string_view>

namespace telso::exporting {

void SaveFileAtomically(const QString& path, std::string_view bytes);
// The same for a file system path, whose bytes are used as they are (a name
// that is not valid UTF-8 included); the message names it as
// text::Utf8FromPath gives it.
void SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace telso::exporting
