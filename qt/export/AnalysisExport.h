// Save > Analysis: the report as it stands in the memo, written as a
// Windows-1251 text file with CR LF after every line (the last one too), no
// header and no byte-order mark.
//
// The report is kept in two forms: the record's own bytes, written back
// unchanged while the memo is unedited (a text control may alter control
// characters that a record can hold), and the memo's lines once the user
// has edited them (a character Windows-1251 cannot hold becomes "?").
//
// The dialog starts in the Results folder every time; when that folder is
// missing, the command throws "Cannot create file" for the proposed name
// instead of showing the dialog (RequireProposedFolder, FileDialogs.h).
//
// Throws ExportError (see AtomicFileSave.h); a cancelled dialog writes
// nothing.
#pragma once

#include "core/shell/ProposedFiles.h"
#include "qt/export/FileDialogs.h"
#include "qt/export/Utf8String.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>

class QTextDocument;
class QWidget;

namespace telso::exporting {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr char kUnmappableReplacement = '?';
// The shared save dialog's one filter, set at start-up and never changed.
inline const QString kSaveDialogFilter = QStringLiteral("Reults files (*.txt;*gif)|*.TXT;*GIF");
inline const QString kAnalysisDialogTitle = QStringLiteral("Запись результатов анализа в txt.файл");
inline const QString kResultsFolder = FromUtf8(shell::kResultsFolder);
inline const QString kAnalysisNameSuffix = FromUtf8(shell::kAnalysisNameSuffix);

// The file bytes of Windows-1251 report lines.
std::string AnalysisFileBytes(const std::vector<std::string>& cp1251Lines);
// The file bytes of (Unicode) memo lines.
std::string AnalysisFileBytes(const QStringList& lines);
// The lines of a text document, each paragraph whole, as the user sees them;
// none for a document without text.
QStringList DocumentLines(const QTextDocument& document);

// programDir (with its trailing separator) + "Results" + separator +
// SafeFileName(recordTag) + " OC.txt".
QString ProposedAnalysisPath(const QString& programDir, const QString& recordTag);

// The command: sets the dialog's title and proposed name, runs it and, when
// the user accepts, saves fileBytes() under the chosen name unchanged (no
// extension added). Returns whether a file was written.
bool SaveAnalysis(QWidget* parent, FileDialogs& dialogs, FileDialogState& saveDialog,
                  const QString& programDir, const QString& recordTag,
                  const std::function<std::string()>& fileBytes);

}  // namespace telso::exporting
