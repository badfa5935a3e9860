#include "export/SafeFileName.h"

#include "export/Utf8String.h"
#include "shell/ProposedFiles.h"

namespace telso::exporting {

QString SafeFileName(const QString& name) { return FromUtf8(shell::SafeFileName(ToUtf8(name))); }

}  // namespace telso::exporting
