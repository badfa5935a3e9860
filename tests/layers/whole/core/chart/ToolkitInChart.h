// The toolkit-free chart reaching for Qt, a shell and the analysis.
#pragma once

#include "platform/chartcore/ChartGeometry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/text/Cp1251.h"

#include <QPainter>
#include "analysis/ResultFile.h"
#include "platform/chart/LineChart.h"
