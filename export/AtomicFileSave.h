// Writing a whole file in one piece: the bytes go to a temporary file in the
// target's folder, which replaces the target only once everything is
// written, so a failed save leaves no partial file and the file it was to
// replace intact.
//
// Throws ExportError "Cannot create file %s" (the path as given) when the
// file cannot be created (missing folder, read-only file, no access), and
// "Stream write error" when writing or the final replacement fails.
#pragma once

#include <QString>

#include <string_view>

namespace telso::exporting {

void SaveFileAtomically(const QString& path, std::string_view bytes);

}  // namespace telso::exporting
