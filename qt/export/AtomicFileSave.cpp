#include "qt/export/AtomicFileSave.h"

#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/FileMessages.h"
#include "qt/export/ExportError.h"

#include <QFile>

namespace telso::exporting {

std::filesystem::path FileSystemPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  const QByteArray bytes = QFile::encodeName(path);
  return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

void SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  try {
    graphics::WriteFileAtomically(path, bytes);
  } catch (const graphics::EFCreateError&) {
    throw ExportError("Cannot create file " + graphics::PathToUtf8(path));
  } catch (const graphics::EWriteError& error) {
    throw ExportError(error.what());
  } catch (const graphics::ETooManyOpenFiles& error) {
    throw ExportError(error.what());
  }
}

void SaveFileAtomically(const QString& path, std::string_view bytes) {
  try {
    graphics::WriteFileAtomically(FileSystemPath(path), bytes);
  } catch (const graphics::EFCreateError&) {
    throw ExportError(text::CannotCreateFileMessage(path.toStdString()));
  } catch (const graphics::EWriteError& error) {
    throw ExportError(error.what());
  } catch (const graphics::ETooManyOpenFiles& error) {
    throw ExportError(error.what());
  }
}

}  // namespace telso::exporting
