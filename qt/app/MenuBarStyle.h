// Menu bar items that show their small picture and their caption side by
// side; the stock styles show only the picture when an item has one. The
// item the keyboard (after Alt) or the pointer is on is highlighted as an
// open one is, and the captions' access keys are underlined.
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
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
};

}  // namespace telso::app
