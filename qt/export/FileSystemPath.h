// A path between Qt's QString and std::filesystem::path, for the shells.
//
// On POSIX systems a path is its bytes: a QString goes through the file
// name encoding Qt uses for the file system (UTF-8, with the bytes of a name
// that is not valid UTF-8 kept), so that a name read from the disk comes back
// to the same bytes. On Windows both are UTF-16.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

namespace telso::exporting {

inline std::filesystem::path FileSystemPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  const QByteArray bytes = QFile::encodeName(path);
  return std::filesystem::path(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
#endif
}

inline QString FromFileSystemPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(path.c_str());
#endif
}

}  // namespace telso::exporting
