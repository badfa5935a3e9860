/*
 * Hands the bytes to graphics::WriteFileAtomically and turns its three expected failures into
 * ExportError; any other exception passes through unchanged. The two overloads differ only in how
 * they obtain the file system path and how they spell it in the message.
 */
#include "qt/export/AtomicFileSave.h"

#include <QFile>
#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/text/FileMessages.h"
#include "core/text/Utf8Path.h"
#include "qt/export/ExportError.h"

namespace telso::exporting {

void SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  try {
    graphics::WriteFileAtomically(path, bytes);
  } catch (const graphics::EFCreateError&) {
    throw ExportError("Cannot create file " + text::Utf8FromPath(path));
  } catch (const graphics::EWriteError& error) {
    // A write failure keeps the writer's own text; only a creation failure is reworded to name the
    // path.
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
