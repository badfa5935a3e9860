// The Save commands' file writing: graphics::AtomicFile (platform/graphics/
// AtomicFile.h) for a path given as a QString. The file appears only when it
// is complete; a failure leaves the file it was to replace as it was and
// nothing beside it.
//
// Throws ExportError "Cannot create file %s" (the path as given) when the
// file cannot be created or put in place (missing folder, read-only file or
// folder, a name too long), and "Stream write error" when the bytes cannot be
// written (a full device).
#pragma once

#include <QString>

#include <filesystem>
#include <string_view>

namespace telso::exporting {

void SaveFileAtomically(const QString& path, std::string_view bytes);

// The file system path of a QString path.
std::filesystem::path FileSystemPath(const QString& path);

}  // namespace telso::exporting
