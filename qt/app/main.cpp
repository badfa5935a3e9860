// TELSO.OC.An: the analyser of the counting test "Оперативный счет".
#include "core/analysis/ProgramFolder.h"
#include "core/analysis/Settings.h"
#include "core/gif/ColourReduction.h"
#include "qt/app/ErrorReport.h"
#include "qt/app/GivenRecord.h"
#include "qt/app/Icons.h"
#include "qt/app/TAboutBox.h"
#include "qt/app/TApplication.h"
#include "qt/app/TForm1.h"
#include "qt/export/FileSystemPath.h"

#include <QDir>
#include <QMessageBox>

#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  telso::app::TApplication application(argc, argv);
  // The program's icon also on its dialogs and message boxes.
  QApplication::setWindowIcon(telso::app::ProgramIcon());

  // The menu entry the window belongs to (its icon on Wayland).
  QGuiApplication::setDesktopFileName(QStringLiteral("telso-oc"));

  // Installed, the program keeps its files in the user's data folder.
  QString programDir = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + '/');
  try {
    const std::filesystem::path folder = telso::analysis::ResolveProgramDir(
        QCoreApplication::applicationDirPath().toStdU16String(), telso::analysis::CurrentUserEnvironment());
    programDir = QDir::toNativeSeparators(QString::fromStdU16String(folder.u16string()) + '/');
  } catch (const std::exception& error) {
    telso::app::ReportError(error.what());  // and on from the program's own folder
  }
  std::string dataKey;
  try {
    dataKey = telso::analysis::LoadDataKey(telso::exporting::FileSystemPath(programDir));
  } catch (const std::exception& error) {
    // Without a valid key no result file can be read: say why and stop.
    telso::app::ReportError(error.what());
    return 1;
  }

  telso::gif::SetNotImplementedNotice([] {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    QMessageBox::information(QApplication::activeWindow(), telso::app::kApplicationTitle,
                             QStringLiteral("Функция не реализована"), QMessageBox::Ok);
  });

  telso::app::TForm1 form1({programDir, dataKey, nullptr});
  telso::app::TAboutBox aboutBox([&form1] { form1.EnableData(); });
  form1.SetAboutBox(&aboutBox);
  form1.showMaximized();
  // A file named on the command line opens once the window is up.
  const QString startFile = telso::app::RecordFileArgument(QCoreApplication::arguments());
  if (!startFile.isEmpty()) {
    QMetaObject::invokeMethod(
        &form1, [&form1, startFile] { form1.OpenGivenRecord(startFile); }, Qt::QueuedConnection);
  }
  return QApplication::exec();
}
