// Save > Chart: a picture of the solving-time chart as a GIF file.
//
// The picture is what the screen shows inside the chart's client area just
// after the save dialog has closed and the window has been repainted (see
// ScreenCapture.h), not a rendering of the chart's data. The snapshot is a
// device-format bitmap, so the GIF encoder reduces it to at most 256
// colours; the file is one frame, "GIF87a", with a 256-entry global table.
//
// The name the dialog returns gets ".gif" appended unless its last four
// characters are exactly ".gif" (letter case counts: "chart.GIF" becomes
// "chart.GIF.gif"). The dialog asked about replacing the name as typed; when
// ".gif" was appended and a file of the extended name exists, the command
// asks again before replacing it.
//
// Saving is atomic: the stream is assembled in memory, written to a
// temporary file beside the target and renamed over it, so an encoding or
// write failure leaves an existing file untouched and no empty or partial
// file behind.
//
// A missing Results folder is reported as for Save > Analysis, before any
// dialog. Throws the GIF encoder's graphics exceptions (core/gif/GifMessages.h) and
// ExportError "Cannot create file %s" (the full path) / "Stream write error"
// (AtomicFileSave.h). A cancelled dialog or a "No" writes nothing.
#pragma once

#include "core/graphics/Bitmap.h"
#include "core/shell/ProposedFiles.h"
#include "qt/export/FileDialogs.h"
#include "qt/export/SaveCommand.h"
#include "qt/export/Utf8String.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QApplication;
class QWidget;

namespace telso::exporting {

inline const QString kChartDialogTitle = QStringLiteral("Запись времени ответов в gif-файл");
inline const QString kChartNameSuffix = FromUtf8(shell::kChartNameSuffix);
// Compared with the chosen name's end byte for byte, case-sensitively.
inline const QString kGifExtension = FromUtf8(shell::kGifExtension);
// kReplaceQuestion (FileDialogs.h) is asked when ".gif" was appended and
// the extended name is an existing file.

// programDir (with its trailing separator) + "Results".
QString ChartDialogFolder(const QString& programDir);
// programDir + "Results" + separator + SafeFileName(recordTag) + " OC.gif".
QString ProposedChartPath(const QString& programDir, const QString& recordTag);
// The chosen name, with ".gif" appended unless it already ends in ".gif".
QString WithGifExtension(const QString& chosen);

// The GIF file of a snapshot: a fresh TGIFImage assigned from the bitmap.
std::vector<std::uint8_t> SnapshotGifBytes(const graphics::TBitmap& snapshot);
// SnapshotGifBytes saved atomically under path.
void SaveSnapshotGif(const QString& path, const graphics::TBitmap& snapshot);
void SaveSnapshotGif(const std::filesystem::path& path, const graphics::TBitmap& snapshot);

// The widget rendered by itself at the given size (its own pixels, not the
// screen's), as a pfDevice bitmap: the chart without a screen.
std::unique_ptr<graphics::TBitmap> RenderWidgetBitmap(QWidget& widget, QSize size);

// A widget application for tools without a window, on the offscreen
// platform unless QT_QPA_PLATFORM names another; null when an application
// object exists already.
std::unique_ptr<QApplication> MakeToolApplication();
// The platform choice alone (QT_QPA_PLATFORM set to offscreen when empty),
// for a tool that settles the environment before it starts threads.
void ChooseToolPlatform();

// A Yes/No question box over parent, captioned with the chart dialog's title.
ConfirmReplace AskBeforeReplacing(QWidget* parent);

// Lets the window repaint what the dialog covered and makes sure the
// repainted pixels have reached the screen before it is read.
void RepaintBeforeCapture(QWidget* window);

// The command: sets the dialog (title, initial folder, proposed name), runs
// it, repaints, applies the ".gif" rule, asks when the extended name exists,
// reads the chart's client area from the screen and saves it. Returns
// whether a file was written.
bool SaveChartSnapshot(QWidget& chart, FileDialogs& dialogs, FileDialogState& saveDialog,
                       const QString& programDir, const QString& recordTag,
                       const ConfirmReplace& confirmReplace);

}  // namespace telso::exporting
