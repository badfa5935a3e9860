/*
 * Offers one protocol as a PDF through two routes, saving by command and printing. Saving fills a
 * SaveCommand and calls the protocol source only in the writing callback, when the path is
 * settled. Printing either shares that PDF writer or paints on the device, depending on the output
 * file and page layout.
 */
#include "qt/export/ProtocolExport.h"

#include "core/graphics/AtomicFile.h"
#include "core/shell/ProposedFiles.h"
#include "qt/export/AnalysisExport.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/SafeFileName.h"
#include "qt/export/SaveCommand.h"
#include "qt/export/Utf8String.h"

#include <QPageLayout>
#include <QPagedPaintDevice>

namespace telso::exporting {

QString ProposedProtocolPath(const QString& programDir, const QString& recordTag) {
  return FromUtf8(
      shell::ProposedResultPath(ToUtf8(programDir), ToUtf8(recordTag), shell::kProtocolNameSuffix));
}

QString WithPdfExtension(const QString& chosen) { return FromUtf8(shell::WithPdfExtension(ToUtf8(chosen))); }

ConfirmReplace AskBeforeReplacingProtocol(QWidget* parent) {
  return [parent](const QString& path) { return AskToReplace(parent, kProtocolDialogTitle, path); };
}

bool SaveProtocol(QWidget* parent, FileDialogs& dialogs, FileDialogState& protocolDialog,
                  const QString& programDir, const QString& recordTag, const ConfirmReplace& confirmReplace,
                  const std::function<ProtocolContent()>& protocol) {
  SaveCommand command;
  command.title = kProtocolDialogTitle;
  command.filter = kProtocolDialogFilter;
  command.proposedPath = ProposedProtocolPath(programDir, recordTag);
  command.withExtension = WithPdfExtension;
  command.confirmReplace = confirmReplace;
  // The command yields a value only when a file was written, so has_value() is the answer.
  return RunSaveCommand(parent, dialogs, protocolDialog, programDir, command,
                        [&protocol](const QString& path) {
                          // Kept in a named local because the next call takes its address, with a
                          // count of 1.
                          const ProtocolContent content = protocol();
                          SaveProtocolPdf(path, {&content, 1});
                        })
      .has_value();
}

void PrintProtocol(QPagedPaintDevice& printer, const QString& pdfFile, const ProtocolContent& protocol,
                   const std::string& failure) {
  const QPageLayout layout = printer.pageLayout();
  // All three conditions must hold: a PDF file on A4 landscape, for example, is painted through
  // the printer instead.
  if (!pdfFile.isEmpty() && layout.pageSize().id() == QPageSize::A4 &&
      layout.orientation() == QPageLayout::Portrait) {
    // This route does not use `failure`; errors are those of SaveProtocolPdf.
    SaveProtocolPdf(pdfFile, {&protocol, 1});
    return;
  }
  PaintProtocolDocument(printer, {&protocol, 1}, failure);
}

}  // namespace telso::exporting
