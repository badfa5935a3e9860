// The Qt part of a split tool: Qt, the exports and the core part are its own.
#pragma once

#include "cli/Command.h"
#include "export/ChartFill.h"

#include <QImage>
