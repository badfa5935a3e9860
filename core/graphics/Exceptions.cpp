/*
 * Builds the message texts that include names, leaving the wording for file creation to the text
 * layer.
 */
#include "core/graphics/Exceptions.h"

namespace telso::graphics {

std::string AssignErrorMessage(const std::string& sourceClass, const std::string& targetClass) {
  return "Cannot assign a " + sourceClass + " to a " + targetClass;
}

std::string CreateFileErrorMessage(const std::string& path) { return text::CannotCreateFileMessage(path); }

}  // namespace telso::graphics
