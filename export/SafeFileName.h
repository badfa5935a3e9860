// A record tag made fit to stand in a proposed file name.
//
// The tag comes from the result file, so it may hold path separators, ".."
// or characters no file name may hold, any of which could steer the
// proposed path out of the Results folder or make it unusable. Each such
// character (control characters, C1 ones included), each "..", and a dot at
// the start (a hidden file) becomes "_"; everything else stays as it is.
// Only proposed names use this; the report and the chart show the tag as
// the record has it.
#pragma once

#include <QString>

namespace telso::exporting {

inline constexpr QChar kFileNameReplacement = QLatin1Char('_');

QString SafeFileName(const QString& name);

}  // namespace telso::exporting
