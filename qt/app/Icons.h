// The program's small pictures, drawn rather than shipped: the program icon
// and the menu items' icons.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace telso::app {

QPixmap ProgramPixmap(int size = 32);  // a chart with five points and a mean line
QIcon ProgramIcon();
QIcon DataIcon();      // an opened folder
QIcon SaveIcon();      // a floppy disk
QIcon AnalysisIcon();  // a page of text
QIcon ChartIcon();     // a small line chart
QIcon OverviewIcon();  // a small table
QIcon ProtocolIcon();  // a page with a chart above its lines
QIcon PrintIcon();     // a printer with a sheet

// The program icon drawn at `size` pixels, for the desktop's icon theme.
QImage ProgramIconImage(int size);

}  // namespace telso::app
