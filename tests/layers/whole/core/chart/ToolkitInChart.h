// The toolkit-free chart reaching for Qt, a shell and the analysis.
#pragma once

#include "core/chart/ChartGeometry.h"
#include "core/graphics/Bitmap.h"
#include "core/text/Cp1251.h"

#include <QPainter>
#include "core/analysis/ResultFile.h"
#include "qt/chart/LineChart.h"
