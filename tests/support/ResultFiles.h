// Result files for the window tests: a plain record scrambled with the key,
// as the test-taking program writes it.
#pragma once

#include "core/analysis/ResultFile.h"

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace telso::test_support {

// Whether the whole file was written.
inline bool WriteResultFile(const QString& path, const std::string& plain, std::string_view key) {
  const std::string bytes = analysis::ScrambleText(plain, key);
  QFile file(path);
  const auto size = static_cast<qint64>(bytes.size());
  return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), size) == size;
}

}  // namespace telso::test_support
