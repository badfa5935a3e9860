#include "export/SafeFileName.h"

namespace telso::exporting {
namespace {

// Separators, the characters Windows refuses in names, and control
// characters (C0, DEL and C1).
bool IsForbidden(QChar c) {
  return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) ||
         QStringLiteral("/\\:*?\"<>|").contains(c);
}

}  // namespace

QString SafeFileName(const QString& name) {
  QString safe;
  safe.reserve(name.size());
  for (QChar c : name) safe.append(IsForbidden(c) ? kFileNameReplacement : c);
  // Replaced left to right, so "..." becomes "_." and no ".." is left.
  safe.replace(QStringLiteral(".."), QString(kFileNameReplacement));
  // A name starting with a dot would be a hidden file.
  if (safe.startsWith(QLatin1Char('.'))) safe[0] = kFileNameReplacement;
  return safe;
}

}  // namespace telso::exporting
