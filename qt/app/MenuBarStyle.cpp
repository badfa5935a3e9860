#include "qt/app/MenuBarStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

namespace telso::app {
namespace {

constexpr int kIconSize = 16;
constexpr int kIconGap = 4;

const QStyleOptionMenuItem* WithIconAndText(const QStyleOption* option) {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  return item != nullptr && !item->icon.isNull() && !item->text.isEmpty() ? item : nullptr;
}

// The caption as it shows: an access key marker "&" is no character of it.
QString ShownCaption(const QString& text) {
  QString shown;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

}  // namespace

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
  const auto* menuItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  if (element == CE_MenuBarItem && menuItem != nullptr && (menuItem->state & State_Selected) &&
      (menuItem->state & State_Enabled) && !(menuItem->state & State_Sunken)) {
    // Stock styles highlight only an open item; the one the keyboard or the
    // pointer is on looks the same.
    QStyleOptionMenuItem current(*menuItem);
    current.state |= State_Sunken;
    drawControl(element, &current, painter, widget);
    return;
  }
  const QStyleOptionMenuItem* item = WithIconAndText(option);
  if (element != CE_MenuBarItem || item == nullptr) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  // The stock item draws the background and the highlight; picture and
  // caption follow side by side, centred in the item.
  QStyleOptionMenuItem blank(*item);
  blank.icon = QIcon();
  blank.text.clear();
  QProxyStyle::drawControl(element, &blank, painter, widget);

  const bool enabled = item->state & State_Enabled;
  const QPixmap pixmap =
      item->icon.pixmap(QSize(kIconSize, kIconSize), 1.0, enabled ? QIcon::Normal : QIcon::Disabled);
  const QFontMetrics metrics(item->font);
  const int width = kIconSize + kIconGap + metrics.horizontalAdvance(ShownCaption(item->text));
  const int left = item->rect.center().x() - width / 2 + 1;
  painter->drawPixmap(left, item->rect.center().y() - kIconSize / 2 + 1, pixmap);
  const QRect textRect(left + kIconSize + kIconGap, item->rect.top(),
                       item->rect.right() - left - kIconSize - kIconGap + 1, item->rect.height());
  const bool highlighted = (item->state & State_Selected) && enabled;
  drawItemText(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, item->palette,
               enabled, item->text, highlighted ? QPalette::HighlightedText : QPalette::ButtonText);
}

QSize MenuBarStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
  const QStyleOptionMenuItem* item = WithIconAndText(option);
  if (type != CT_MenuBarItem || item == nullptr) {
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  const QFontMetrics metrics(item->font);
  const QSize content(kIconSize + kIconGap + metrics.horizontalAdvance(ShownCaption(item->text)),
                      std::max(kIconSize, metrics.height()));
  return QProxyStyle::sizeFromContents(type, option, content, widget);
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
  // Alt alone moves into the menu bar, and the access keys show.
  if (hint == SH_MenuBar_AltKeyNavigation || hint == SH_UnderlineShortcut) return 1;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace telso::app
