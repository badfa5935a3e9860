/*
 * Proposes a file name for a protocol, asks where to save it, and writes it as a PDF or sends it
 * to a printer. Saving runs in a fixed order: the dialog is filled from the proposed path, the
 * answer gets its extension, a replacement is confirmed, and then the content is built and
 * written. Printing takes the same PDF writer when the printer's target is a file with a plain A4
 * portrait page.
 */
#include "export/ProtocolExport.h"

#include "export/AnalysisExport.h"
#include "export/AtomicFileSave.h"
#include "export/SafeFileName.h"
#include "platform/graphics/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPagedPaintDevice>

namespace telso::exporting {

QString ProposedProtocolPath(const QString& programDir, const QString& recordTag) {
  const QString folder = programDir + kResultsFolder;
  // A name longer than the file system takes could be neither proposed nor
  // saved: the tag is cut, by whole characters, to the room there is.
  const auto room = static_cast<qsizetype>(graphics::MaxFileNameBytes(FileSystemPath(folder))) -
                    QFile::encodeName(kProtocolNameSuffix).size();
  QString tag = SafeFileName(recordTag);
  // Measured in encoded bytes, not characters: in UTF-8 a Cyrillic letter takes two. With no room
  // at all the tag ends up empty and the suffix stands alone.
  while (!tag.isEmpty() && QFile::encodeName(tag).size() > room) {
    // A surrogate pair is two QChars, so both go together; half a pair would not encode.
    tag.chop(tag.size() > 1 && tag.back().isLowSurrogate() ? 2 : 1);
  }
  return folder + QDir::separator() + tag + kProtocolNameSuffix;
}

QString WithPdfExtension(const QString& chosen) {
  return chosen.endsWith(kPdfExtension, Qt::CaseInsensitive) ? chosen : chosen + kPdfExtension;
}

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
  protocolDialog.initialFolder = programDir + kResultsFolder;
  protocolDialog.fileName = ProposedProtocolPath(programDir, recordTag);
  const auto chosen = dialogs.GetSaveFileName(parent, protocolDialog);
  if (!chosen) return false;

  const QString path = WithPdfExtension(*chosen);
  // Asked only if adding the extension changed the path, since the dialog returned a different
  // name.
  if (path != *chosen && QFileInfo::exists(path) && confirmReplace && !confirmReplace(path)) {
    return false;
  }
  // Built only now, so a cancelled save never calls protocol().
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
