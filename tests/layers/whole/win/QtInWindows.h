// The Windows shell keeps to the core and Win32.
#pragma once

#include "analysis/ResultFile.h"
#include "platform/chartcore/Chart.h"

#include <windows.h>
#include <QWidget>
#include "export/ChartFill.h"
