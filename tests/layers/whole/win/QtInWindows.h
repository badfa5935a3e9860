// The Windows shell keeps to the core and Win32.
#pragma once

#include "core/analysis/ResultFile.h"
#include "core/chart/Chart.h"

#include <windows.h>
#include <QWidget>
#include "qt/export/ChartFill.h"
