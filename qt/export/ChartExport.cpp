#include "qt/export/ChartExport.h"

#include "core/gif/GIFImage.h"
#include "core/shell/ProposedFiles.h"
#include "qt/export/AnalysisExport.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/SaveCommand.h"
#include "qt/export/ScreenCapture.h"
#include "qt/export/Utf8String.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>

#include <string_view>

namespace telso::exporting {

QString ChartDialogFolder(const QString& programDir) {
  return FromUtf8(shell::ResultsFolder(ToUtf8(programDir)));
}

QString ProposedChartPath(const QString& programDir, const QString& recordTag) {
  return FromUtf8(shell::ProposedResultPath(ToUtf8(programDir), ToUtf8(recordTag), shell::kChartNameSuffix));
}

QString WithGifExtension(const QString& chosen) { return FromUtf8(shell::WithGifExtension(ToUtf8(chosen))); }

std::vector<std::uint8_t> SnapshotGifBytes(const graphics::TBitmap& snapshot) {
  // A bitmap of our own that shares the snapshot's pixels: the image holds
  // only that one, and Assign merely reads its source.
  graphics::TBitmap frameSource;
  frameSource.Assign(const_cast<graphics::TBitmap*>(&snapshot));
  gif::TGIFImage image;
  image.Assign(&frameSource);
  return image.GifBytes(false);
}

void SaveSnapshotGif(const QString& path, const graphics::TBitmap& snapshot) {
  const std::vector<std::uint8_t> bytes = SnapshotGifBytes(snapshot);
  SaveFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void SaveSnapshotGif(const std::filesystem::path& path, const graphics::TBitmap& snapshot) {
  const std::vector<std::uint8_t> bytes = SnapshotGifBytes(snapshot);
  SaveFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::unique_ptr<graphics::TBitmap> RenderWidgetBitmap(QWidget& widget, QSize size) {
  widget.resize(size);
  QImage pixels(size, QImage::Format_RGB32);
  pixels.fill(Qt::white);
  widget.render(&pixels);
  return BitmapFromImage(pixels);
}

void ChooseToolPlatform() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

std::unique_ptr<QApplication> MakeToolApplication() {
  if (QCoreApplication::instance() != nullptr) return nullptr;
  ChooseToolPlatform();
  // The application keeps references to these for its whole life.
  static int argc = 1;
  static char name[] = "telso-oc-cli";
  static char* argv[] = {name, nullptr};
  return std::make_unique<QApplication>(argc, argv);
}

ConfirmReplace AskBeforeReplacing(QWidget* parent) {
  return [parent](const QString& path) { return AskToReplace(parent, kChartDialogTitle, path); };
}

void RepaintBeforeCapture(QWidget* window) {
  // The dialog's window is gone once the server has handled its unmapping;
  // the exposures that follow are then waiting for us. Painting the window
  // (and our other windows, such as the About box, that may lie over the
  // chart) at once and waiting for the server again puts the fresh pixels
  // on the screen before it is read.
  QCoreApplication::processEvents();
  QGuiApplication::sync();
  QCoreApplication::processEvents();
  if (window != nullptr) window->repaint();
  for (QWidget* other : QApplication::topLevelWidgets()) {
    if (other != window && other->isVisible()) other->repaint();
  }
  QGuiApplication::sync();
}

bool SaveChartSnapshot(QWidget& chart, FileDialogs& dialogs, FileDialogState& saveDialog,
                       const QString& programDir, const QString& recordTag,
                       const ConfirmReplace& confirmReplace) {
  QWidget* window = chart.window();
  SaveCommand command;
  command.title = kChartDialogTitle;
  command.proposedPath = ProposedChartPath(programDir, recordTag);
  command.withExtension = WithGifExtension;
  command.confirmReplace = confirmReplace;
  command.afterBox = [window] { RepaintBeforeCapture(window); };
  return RunSaveCommand(window, dialogs, saveDialog, programDir, command,
                        [&chart](const QString& path) {
                          const std::unique_ptr<graphics::TBitmap> snapshot =
                              CaptureScreenRect(ClientScreenRect(chart), &chart);
                          SaveSnapshotGif(path, *snapshot);
                        })
      .has_value();
}

}  // namespace telso::exporting
