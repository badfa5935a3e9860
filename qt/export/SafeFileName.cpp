/*
 * Converts the name to UTF-8 for the shell's rule and back again.
 */
#include "qt/export/SafeFileName.h"

#include "core/shell/ProposedFiles.h"
#include "qt/export/Utf8String.h"

namespace telso::exporting {

QString SafeFileName(const QString& name) { return FromUtf8(shell::SafeFileName(ToUtf8(name))); }

}  // namespace telso::exporting
