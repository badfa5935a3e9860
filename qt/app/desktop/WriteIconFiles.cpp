// telso-oc-icons FOLDER: writes the program icon into an icon theme folder
// (hicolor), as FOLDER/<n>x<n>/apps/telso-oc.png for each size a desktop
// asks for.
#include "qt/app/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: telso-oc-icons FOLDER\n");
    return 2;
  }
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments[1]).arg(size);
    const QString file = folder + QStringLiteral("/telso-oc.png");
    if (!QDir().mkpath(folder) || !telso::app::ProgramIconImage(size).save(file, "PNG")) {
      std::fprintf(stderr, "Cannot write file %s\n", qPrintable(QDir::toNativeSeparators(file)));
      return 1;
    }
  }
  return 0;
}
