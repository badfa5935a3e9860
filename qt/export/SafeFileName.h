// A record tag made fit to stand in a proposed file name, by the rule of
// shell::SafeFileName (core/shell/ProposedFiles.h). Only proposed names use
// this; the report and the chart show the tag as the record has it.
#pragma once

#include <QString>

namespace telso::exporting {

inline constexpr QChar kFileNameReplacement = QLatin1Char('_');

QString SafeFileName(const QString& name);

}  // namespace telso::exporting
