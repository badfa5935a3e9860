// Menu bar items that show their small picture and their caption side by
// side; the stock styles show only the picture when an item has one.
#pragma once

#include <QProxyStyle>

namespace telso::app {

class MenuBarStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override;
};

}  // namespace telso::app
