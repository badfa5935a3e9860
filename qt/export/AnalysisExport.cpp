/*
 * Turns report lines into Windows-1251 file bytes and saves them under a path chosen through the
 * save command. Lines held as Qt strings, such as those DocumentLines takes from a memo, are
 * converted first and then join the path of lines already in Windows-1251, so both get the same
 * file layout.
 */
#include "qt/export/AnalysisExport.h"

#include "core/analysis/ReportFileBytes.h"

#include "core/shell/ProposedFiles.h"
#include "core/text/Cp1251.h"
#include "qt/export/AtomicFileSave.h"
#include "qt/export/SaveCommand.h"
#include "qt/export/Utf8String.h"

#include <QTextBlock>
#include <QTextDocument>

namespace telso::exporting {

std::string AnalysisFileBytes(const std::vector<std::string>& cp1251Lines) {
  return analysis::ReportFileBytes(cp1251Lines);
}

std::string AnalysisFileBytes(const QStringList& lines) {
  std::vector<std::string> converted;
  converted.reserve(static_cast<std::size_t>(lines.size()));
  for (const QString& line : lines) {
    // The named array must outlive the string_view below, which points into its buffer without
    // copying.
    const QByteArray utf8 = line.toUtf8();
    converted.push_back(text::Utf8ToCp1251(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), kUnmappableReplacement));
  }
  return AnalysisFileBytes(converted);
}

QStringList DocumentLines(const QTextDocument& document) {
  // Block by block rather than toPlainText(), which turns no-break spaces
  // (a Windows-1251 character) into plain spaces.
  // A memo emptied by the user holds no line at all, so its file is empty.
  if (document.isEmpty()) return {};
  // An empty QTextDocument still has one block, so without the return above the result would be
  // one empty line. Blank lines between others are kept: "a", "", "b" gives three entries.
  QStringList lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    lines.append(block.text());
  }
  return lines;
}

QString ProposedAnalysisPath(const QString& programDir, const QString& recordTag) {
  return FromUtf8(
      shell::ProposedResultPath(ToUtf8(programDir), ToUtf8(recordTag), shell::kAnalysisNameSuffix));
}

bool SaveAnalysis(QWidget* parent, FileDialogs& dialogs, FileDialogState& saveDialog,
                  const QString& programDir, const QString& recordTag,
                  const std::function<std::string()>& fileBytes) {
  SaveCommand command;
  command.title = kAnalysisDialogTitle;
  command.proposedPath = ProposedAnalysisPath(programDir, recordTag);
  // The bytes are produced inside the callback, once a path is known, and before
  // SaveFileAtomically is entered, so an exception from fileBytes leaves the target untouched.
  return RunSaveCommand(parent, dialogs, saveDialog, programDir, command,
                        [&fileBytes](const QString& path) { SaveFileAtomically(path, fileBytes()); })
      .has_value();
}

}  // namespace telso::exporting
