/*
 * Paints the program icon and the 16-pixel menu pictures with QPainter, each onto a surface first
 * cleared to transparent. The program icon has one painting routine on a 32-unit grid:
 * ProgramPixmap scales the finished 32-pixel pixmap, while ProgramIconImage above 32 scales the
 * painter instead. The menu pictures share only the blank pixmap and are built anew on each call.
 * QPixmap needs a QGuiApplication, so the functions that use it must not be called before one
 * exists.
 */
#include "qt/app/Icons.h"

#include <QPainter>
#include <QPolygon>

namespace telso::app {
namespace {

constexpr int kMenuIconSize = 16;

QPixmap Blank(int size) {
  QPixmap pixmap(size, size);
  // A new QPixmap holds undefined pixels, so the fill has to come before any painting.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// The program icon on a 32 x 32 grid.
void PaintProgramIcon(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 128), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 3, 3);
  p.setPen(QPen(QColor(0, 0, 255), 1.5));
  p.drawLine(QPointF(5, 17), QPointF(27, 17));
  const QPoint points[] = {{6, 22}, {11, 10}, {16, 19}, {21, 8}, {26, 14}};
  p.setPen(QPen(QColor(0, 128, 0), 1.5));
  p.drawPolyline(points, 5);
  // Off again so that the square markers get hard edges.
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < 5; ++i) {
    // Each square is centred on its point: (16, 19) fills x 14 to 18 and y 17 to 21. Drawn after
    // the curve, it covers the bend.
    p.fillRect(points[i].x() - 2, points[i].y() - 2, 5, 5, i == 2 ? QColor(255, 0, 0) : QColor(0, 128, 0));
  }
}

}  // namespace

QPixmap ProgramPixmap(int size) {
  QPixmap pixmap = Blank(32);
  {
    // The inner block ends the painter before the pixmap is returned or scaled.
    QPainter p(&pixmap);
    PaintProgramIcon(p);
  }
  return size == 32 ? pixmap : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage ProgramIconImage(int size) {
  if (size <= 32) return ProgramPixmap(size).toImage();
  // Drawn at the size, not blown up from 32 pixels.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    // At size 64 the factor is 2, so a 5-unit marker becomes 10 pixels wide and the pens thicken
    // alike.
    p.scale(size / 32.0, size / 32.0);
    PaintProgramIcon(p);
  }
  return image;
}

QIcon ProgramIcon() {
  QIcon icon(ProgramPixmap(32));
  icon.addPixmap(ProgramPixmap(16));
  return icon;
}

QIcon DataIcon() {
  QPixmap pixmap = Blank(kMenuIconSize);
  QPainter p(&pixmap);
  p.setPen(QColor(128, 96, 0));
  p.setBrush(QColor(255, 208, 64));
  p.drawPolygon(
      QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(13, 5), QPoint(13, 13), QPoint(1, 13)}));
  p.setBrush(QColor(255, 232, 128));
  p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
  return QIcon(pixmap);
}

QIcon SaveIcon() {
  QPixmap pixmap = Blank(kMenuIconSize);
  QPainter p(&pixmap);
  p.setPen(QColor(0, 0, 96));
  p.setBrush(QColor(64, 64, 192));
  // With a one-pixel pen drawRect reaches one pixel past its size, here x 1 to 14; fillRect below
  // has no outline and covers just its size.
  p.drawRect(1, 1, 13, 13);
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 7, 5);
  p.fillRect(4, 9, 8, 5, QColor(192, 192, 192));
  return QIcon(pixmap);
}

QIcon AnalysisIcon() {
  QPixmap pixmap = Blank(kMenuIconSize);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(2, 0, 11, 15);
  p.setPen(QColor(0, 0, 160));
  for (int y = 3; y <= 12; y += 3) p.drawLine(4, y, 11, y);
  return QIcon(pixmap);
}

QIcon ChartIcon() {
  QPixmap pixmap = Blank(kMenuIconSize);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawLine(1, 1, 1, 14);
  p.drawLine(1, 14, 14, 14);
  p.setPen(QColor(0, 128, 0));
  const QPoint points[] = {{3, 11}, {6, 5}, {9, 9}, {13, 3}};
  p.drawPolyline(points, 4);
  p.setPen(QColor(255, 0, 0));
  p.drawLine(2, 8, 14, 8);
  return QIcon(pixmap);
}

QIcon OverviewIcon() {
  QPixmap pixmap = Blank(kMenuIconSize);
  QPainter p(&pixmap);
  p.setPen(QColor(64, 64, 64));
  p.setBrush(Qt::white);
  p.drawRect(1, 2, 13, 11);
  // Fills x 2 to 13 and y 3 to 4, inside the outline, so the column divider starts at y 5.
  p.fillRect(2, 3, 12, 2, QColor(64, 64, 192));
  for (const int y : {7, 10}) p.drawLine(2, y, 13, y);
  p.drawLine(6, 5, 6, 12);
  return QIcon(pixmap);
}

QIcon ProtocolIcon() {
  QPixmap pixmap = Blank(kMenuIconSize);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(2, 0, 11, 15);
  p.setPen(QColor(0, 128, 0));
  const QPoint points[] = {{4, 6}, {7, 3}, {9, 5}, {11, 2}};
  p.drawPolyline(points, 4);
  p.setPen(QColor(0, 0, 160));
  // Lines at y 9, 11 and 13, clear of the curve, which goes no lower than y 6.
  for (int y = 9; y <= 13; y += 2) p.drawLine(4, y, 11, y);
  return QIcon(pixmap);
}

QIcon PrintIcon() {
  QPixmap pixmap = Blank(kMenuIconSize);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(4, 0, 7, 5);  // the sheet going in
  // The body covers the first sheet's lower edge at y 5, and the second sheet covers the body's,
  // so the order matters.
  p.setBrush(QColor(160, 160, 160));
  p.drawRect(0, 5, 15, 6);  // the body
  p.setBrush(Qt::white);
  p.drawRect(3, 9, 9, 6);  // the sheet coming out
  p.fillRect(12, 7, 2, 1, QColor(0, 160, 0));
  return QIcon(pixmap);
}

}  // namespace telso::app
