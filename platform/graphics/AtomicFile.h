// Writing a whole file in one piece.
//
// The bytes go to a new temporary file with a unique name in the target's
// folder, which then replaces the target by a rename. A failure at any step
// removes the temporary file, so no partial file is left behind and the file
// that was to be replaced stays as it was. The new file takes the mode of
// the file it replaces, or the usual mode for new files (0666 less the umask).
//
// Throws EFCreateError "Cannot create file %s" (the full path) when the file
// cannot be created or put in place, and EWriteError "Stream write error"
// when the bytes cannot be written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace telso::graphics {

void WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace telso::graphics
