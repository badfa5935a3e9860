// Record texts (Windows-1251 bytes) as Qt strings, for the window and the
// tools that show or name them.
#pragma once

#include "core/text/Cp1251.h"

#include <QString>

#include <string_view>

namespace telso::exporting {

inline QString FromCp1251(std::string_view bytes) {
  return QString::fromStdString(text::Cp1251ToUtf8(bytes));
}

}  // namespace telso::exporting
