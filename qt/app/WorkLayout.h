// Where the main window's controls go in a client area of a given size: the
// rule of core/shell/WorkLayout.h in Qt's terms.
#pragma once

#include "core/shell/WorkLayout.h"

#include <QRect>
#include <QSize>

namespace telso::app {

inline constexpr QSize kDesignedClientSize(shell::kDesignedClientWidth, shell::kDesignedClientHeight);
// Below this the client area scrolls.
inline constexpr QSize kMinimumClientSize(shell::kMinimumClientWidth, shell::kMinimumClientHeight);

struct WorkLayout {
  QRect bevel;
  QRect chart;
  QRect report;
};

WorkLayout WorkLayoutFor(QSize client);

}  // namespace telso::app
