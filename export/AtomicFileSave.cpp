/*
 * Writes bytes to a file through the graphics layer and turns three of its exceptions into
 * ExportError, the type the save commands report. Other exceptions pass through unchanged.
 */
#include "export/AtomicFileSave.h"

#include "export/ExportError.h"
#include "platform/graphics/AtomicFile.h"
#include "platform/graphics/Exceptions.h"
#include "platform/text/Utf8Path.h"

namespace telso::exporting {

void SaveFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  try {
    graphics::WriteFileAtomically(path, bytes);
  } catch (const graphics::EFCreateError&) {
    throw ExportError("Cannot create file " + text::Utf8FromPath(path));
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
    // The message is built from the caller's QString, so the user reads the path as given, not its
    // converted form.
    throw ExportError("Cannot create file " + path.toStdString());
  } catch (const graphics::EWriteError& error) {
    throw ExportError(error.what());
  } catch (const graphics::ETooManyOpenFiles& error) {
    throw ExportError(error.what());
  }
}

}  // namespace telso::exporting
