// The language and the font of everything the program shows.
//
// Qt's own Russian translations make every standard dialog, button and
// prompt Russian (file dialogs, message box buttons, the text controls'
// context menus). One font, the designed 8-point UI face as fontconfig
// resolves it from the installed fonts, serves the windows, their dialogs,
// message boxes, menus and tooltips; the chart and the report keep the
// fonts of their own.
#pragma once

#include <QFont>
#include <QString>

class QApplication;

namespace telso::app {

// Loads Qt's Russian translations ("qtbase_ru" from Qt's translations
// folder, else from "translations" beside the program) into the
// application. Returns whether they were found.
bool InstallQtTranslations(QApplication& application);

// The UI font: "MS Sans Serif" at 11 pixels (8 points at 96 pixels per
// inch), given the family the font matching settles on, so that every
// window asks for the same face.
QFont UiFont();

// Makes UiFont the font of every window, dialog, message box and tooltip.
void ApplyUiFont();

// Both of the above; called once, before the first window.
void SetUpAppearance(QApplication& application);

}  // namespace telso::app
