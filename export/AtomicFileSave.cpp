#include "export/AtomicFileSave.h"

#include "export/ExportError.h"

#include <QSaveFile>

namespace telso::exporting {

void SaveFileAtomically(const QString& path, std::string_view bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw ExportError("Cannot create file " + path.toStdString());
  }
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(bytes.data(), size) != size || !file.commit()) {
    file.cancelWriting();
    throw ExportError("Stream write error");
  }
}

}  // namespace telso::exporting
