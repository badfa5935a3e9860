// UTF-8 texts of the windows' common part (shell/) as Qt strings and back.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace telso::exporting {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToUtf8(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace telso::exporting
