/*
 * Sets the application's language and font at startup. The translations are optional: when they
 * are not found, the font is still applied.
 */
#include "qt/app/Appearance.h"

#include "qt/app/TAboutBox.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLibraryInfo>
#include <QToolTip>
#include <QTranslator>

namespace telso::app {
namespace {

// Widget classes a platform theme may give fonts of their own.
constexpr const char* kThemedClasses[] = {
    "QMenuBar",    "QMenu",           "QMessageBox", "QTipLabel",  "QLabel",
    "QPushButton", "QAbstractButton", "QComboBox",   "QLineEdit",  "QAbstractItemView",
    "QHeaderView", "QGroupBox",       "QDialog",     "QToolButton"};

}  // namespace

bool InstallQtTranslations(QApplication& application) {
  // The application owns the translator, which has to outlive this call because Qt keeps only a
  // pointer to the installed one.
  auto* translator = new QTranslator(&application);
  const QString name = QStringLiteral("qtbase_ru");
  const bool loaded =
      translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      translator->load(name, QDir(QCoreApplication::applicationDirPath()).filePath("translations"));
  if (!loaded) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

QFont UiFont() {
  const QFont requested = DialogFont();
  // QFontInfo reports the family actually matched, while the pixel size is taken from the request,
  // so a substitute face keeps the designed size.
  QFont font(QFontInfo(requested).family());
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(requested.pixelSize());
  return font;
}

void ApplyUiFont() {
  const QFont font = UiFont();
  QApplication::setFont(font);
  // A font set for a widget class wins over the general one, so these classes are given it by name
  // as well.
  for (const char* className : kThemedClasses) QApplication::setFont(font, className);
  QToolTip::setFont(font);
}

void SetUpAppearance(QApplication& application) {
  InstallQtTranslations(application);
  ApplyUiFont();
}

}  // namespace telso::app
