#include "qt/export/ProtocolExport.h"

#include "core/graphics/AtomicFile.h"
#include "core/shell/ProposedFiles.h"
#include "qt/export/AnalysisExport.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/SafeFileName.h"
#include "qt/export/Utf8String.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPagedPaintDevice>

namespace telso::exporting {

QString ProposedProtocolPath(const QString& programDir, const QString& recordTag) {
  return FromUtf8(
      shell::ProposedResultPath(ToUtf8(programDir), ToUtf8(recordTag), shell::kProtocolNameSuffix));
}

QString WithPdfExtension(const QString& chosen) { return FromUtf8(shell::WithPdfExtension(ToUtf8(chosen))); }

ConfirmReplace AskBeforeReplacingProtocol(QWidget* parent) {
  return [parent](const QString& path) {
    return QMessageBox::question(parent, kProtocolDialogTitle,
                                 kReplaceQuestion.arg(QDir::toNativeSeparators(path)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  };
}

bool SaveProtocol(QWidget* parent, FileDialogs& dialogs, FileDialogState& protocolDialog,
                  const QString& programDir, const QString& recordTag, const ConfirmReplace& confirmReplace,
                  const std::function<ProtocolContent()>& protocol) {
  protocolDialog.title = kProtocolDialogTitle;
  protocolDialog.filter = kProtocolDialogFilter;
  protocolDialog.initialFolder = FromUtf8(shell::ResultsFolder(ToUtf8(programDir)));
  protocolDialog.fileName = ProposedProtocolPath(programDir, recordTag);
  RequireProposedFolder(protocolDialog.fileName);
  const auto chosen = dialogs.GetSaveFileName(parent, protocolDialog);
  if (!chosen) return false;

  const QString path = WithPdfExtension(*chosen);
  if (path != *chosen && QFileInfo::exists(path) && confirmReplace && !confirmReplace(path)) {
    return false;
  }
  const ProtocolContent content = protocol();
  SaveProtocolPdf(path, {&content, 1});
  return true;
}

void PrintProtocol(QPagedPaintDevice& printer, const QString& pdfFile, const ProtocolContent& protocol,
                   const std::string& failure) {
  const QPageLayout layout = printer.pageLayout();
  if (!pdfFile.isEmpty() && layout.pageSize().id() == QPageSize::A4 &&
      layout.orientation() == QPageLayout::Portrait) {
    SaveProtocolPdf(pdfFile, {&protocol, 1});
    return;
  }
  PaintProtocolDocument(printer, {&protocol, 1}, failure);
}

}  // namespace telso::exporting
