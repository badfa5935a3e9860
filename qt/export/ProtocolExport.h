// Save > Protocol: the examination protocol (ProtocolPage.h) of the record on
// screen as a PDF file, with the report as the memo holds it.
//
// The command has its own save dialog (title, "PDF files" filter, initial
// folder Results) and proposes ProgramDir + "Results" + separator +
// SafeFileName(RecordTag) + " OC.pdf" (the tag cut to fit the file
// system's longest name). The chosen name gets ".pdf"
// appended unless it ends in ".pdf" in any letter case; when it was
// appended and a file of the extended name exists, the command asks before
// replacing it, as Save > Chart does.
//
// Saving is atomic (AtomicFileSave.h): a failure leaves an existing file
// untouched and no partial file. A missing Results folder is reported as
// for Save > Analysis, before any dialog. Throws ExportError; a cancelled dialog or a
// "No" writes nothing.
#pragma once

#include "qt/export/ChartExport.h"
#include "qt/export/FileDialogs.h"
#include "qt/export/ProtocolPage.h"

#include <QString>

#include <functional>
#include <string>

class QPagedPaintDevice;
class QWidget;

namespace telso::exporting {

inline const QString kProtocolDialogTitle = QStringLiteral("Запись протокола обследования в PDF-файл");
inline const QString kProtocolDialogFilter = QStringLiteral("PDF files (*.pdf)|*.pdf");
inline const QString kProtocolNameSuffix = FromUtf8(shell::kProtocolNameSuffix);
inline const QString kPdfExtension = FromUtf8(shell::kPdfExtension);

// programDir + "Results" + separator + SafeFileName(recordTag) + " OC.pdf",
// the tag cut (by whole characters) where the name would be longer than the
// folder's file system takes.
QString ProposedProtocolPath(const QString& programDir, const QString& recordTag);
// The chosen name, with ".pdf" appended unless it ends in ".pdf" in any case.
QString WithPdfExtension(const QString& chosen);

// A Yes/No question box over parent, captioned with the protocol dialog's title.
ConfirmReplace AskBeforeReplacingProtocol(QWidget* parent);

// The command: sets the dialog (title, filter, initial folder, proposed
// name), runs it, applies the ".pdf" rule, asks when the extended name
// exists and saves the protocol that `protocol` gives at that moment.
// Returns whether a file was written.
bool SaveProtocol(QWidget* parent, FileDialogs& dialogs, FileDialogState& protocolDialog,
                  const QString& programDir, const QString& recordTag, const ConfirmReplace& confirmReplace,
                  const std::function<ProtocolContent()>& protocol);

// Prints the protocol after the print dialog has set up the printer. A
// printer that writes a PDF file (pdfFile not empty) on A4 portrait gets the
// document Save > Protocol writes, saved atomically; any other printer has
// the page painted on it. Throws ExportError `failure` when it refuses.
void PrintProtocol(QPagedPaintDevice& printer, const QString& pdfFile, const ProtocolContent& protocol,
                   const std::string& failure);

}  // namespace telso::exporting
