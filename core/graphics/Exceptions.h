// Exception types of the graphics layer. Every one carries the exact UTF-8
// text the user reads; EAbort is the silent cancel, whose text is not shown.
#pragma once

#include <stdexcept>
#include <string>

#include "core/text/FileMessages.h"

namespace telso::graphics {

// A picture or its data is unusable ("Bitmap image is not valid").
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An operation is not possible on this picture (the GIF encoder's errors).
class EInvalidGraphicOperation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The silent abort: ends an operation without a message box.
class EAbort : public std::runtime_error {
 public:
  EAbort() : std::runtime_error("") {}
  using std::runtime_error::runtime_error;
};

// A persistent object cannot take the value of another ("Cannot assign a %s to a %s").
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file cannot be created ("Cannot create file %s").
class EFCreateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes could not be written to a stream or file ("Stream write error").
class EWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "Cannot assign a <source> to a <target>"; a missing source is named "nil".
std::string AssignErrorMessage(const std::string& sourceClass, const std::string& targetClass);

// "Cannot create file <path>".
std::string CreateFileErrorMessage(const std::string& path);

inline constexpr const char* kInvalidBitmapMessage = "Bitmap image is not valid";
inline constexpr const char* kInvalidPixelFormatMessage = "Invalid pixel format";
using text::kStreamWriteErrorMessage;

}  // namespace telso::graphics
