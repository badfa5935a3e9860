// The Qt part of a split tool: Qt, the exports and the core part are its own.
#pragma once

#include "cli/Command.h"
#include "qt/export/ChartFill.h"

#include <QImage>
