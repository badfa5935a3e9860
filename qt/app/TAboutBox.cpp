#include "qt/app/TAboutBox.h"

#include "qt/app/ErrorReport.h"
#include "qt/app/Icons.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace telso::app {
namespace {

constexpr QSize kClientSize(298, 225);
constexpr QPoint kShadowOffset(1, 1);

QLabel* MakeLabel(const char* name, const QString& text, const QRect& geometry, Qt::Alignment alignment,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  label->setAlignment(alignment | Qt::AlignTop);
  label->setContentsMargins(0, 0, 0, 0);
  return label;
}

// A label the size its text needs at least (the platform's auto-size): a
// substitute face may be wider than the designed one. Centred labels grow
// to both sides, others to the right.
void FitToText(QLabel* label) {
  const QFontMetrics metrics(label->font());
  int width = 0;
  for (const QString& line : label->text().split(QLatin1Char('\n'))) {
    width = std::max(width, metrics.horizontalAdvance(line) + 2);
  }
  const int extra = width - label->width();
  if (extra <= 0) return;
  const bool centred = label->alignment() & Qt::AlignHCenter;
  label->setGeometry(label->x() - (centred ? extra / 2 : 0), label->y(), width, label->height());
}

}  // namespace

QFont DialogFont() {
  QFont font(QStringLiteral("MS Sans Serif"));
  // The designed face, else a metric-compatible one before any sans serif.
  font.setFamilies(
      {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

ShadowLabel::ShadowLabel(QString caption, QWidget* parent) : QWidget(parent), caption_(std::move(caption)) {
  QFont bold = DialogFont();
  bold.setBold(true);
  setFont(bold);
}

void ShadowLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(font());
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawText(rect().translated(kShadowOffset), flags, caption_);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), flags, caption_);
}

TAboutBox::TAboutBox(std::function<void()> onOk, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      onOk_(std::move(onOk)) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("О программе"));
  setWindowIcon(ProgramIcon());
  setFont(DialogFont());
  setModal(false);
  setFixedSize(kClientSize);
  // The main window alone decides when the program ends.
  setAttribute(Qt::WA_QuitOnClose, false);
  // Both windows are used at once: the tooltips show also while the main
  // window is the active one.
  setAttribute(Qt::WA_AlwaysShowToolTips, true);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(111, 196, 75, 25);
  OKButton->setDefault(true);
  OKButton->setAutoDefault(true);
  connect(OKButton, &QPushButton::clicked, this, [this] { RunCommand([this] { OKButtonClick(); }); });

  Panel2 = new QFrame(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setGeometry(8, 8, 281, 185);
  // Outer bevel lowered, inner raised: an etched frame.
  Panel2->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Panel2->setLineWidth(1);
  Panel2->setMidLineWidth(0);

  WebLabel = new ShadowLabel(QStringLiteral("TELSO-ОС.Analysis"), Panel2);
  WebLabel->setObjectName(QStringLiteral("WebLabel"));
  WebLabel->setGeometry(56, 10, 185, 15);
  WebLabel->setToolTip(QStringLiteral("Web Site"));

  AppIcon = new QLabel(Panel2);
  AppIcon->setObjectName(QStringLiteral("AppIcon"));
  AppIcon->setGeometry(12, 8, 32, 32);
  AppIcon->setPixmap(ProgramPixmap(32));
  AppIcon->setToolTip(QStringLiteral("Click twice here!"));

  Label1 = MakeLabel("Label1", QStringLiteral(" Version 3.01"), {13, 76, 139, 13}, Qt::AlignLeft, Panel2);
  Label2 =
      MakeLabel("Label2", QStringLiteral("© 2003-2026 TELSO team"), {13, 95, 182, 13}, Qt::AlignLeft, Panel2);

  Bevel1 = new QFrame(Panel2);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(5, 120, 271, 2);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);

  Label4 = MakeLabel("Label4", QStringLiteral("Contact points are: "), {16, 128, 250, 13}, Qt::AlignHCenter,
                     Panel2);
  Label5 = MakeLabel("Label5", QStringLiteral("WWW: https://telso.example"), {16, 147, 250, 13},
                     Qt::AlignHCenter, Panel2);
  Label6 = MakeLabel("Label6", QStringLiteral("E-Mail: support@telso.example"), {8, 164, 250, 13},
                     Qt::AlignHCenter, Panel2);
  Label6->setWordWrap(true);
  Label3 = MakeLabel("Label3",
                     QStringLiteral("Методика диагностики процессов\nвнимания и оперативной "
                                    "памяти\n\"Оперативный счет\""),
                     {61, 28, 174, 39}, Qt::AlignHCenter, Panel2);
  for (QLabel* label : {Label1, Label2, Label3}) FitToText(label);
}

void TAboutBox::ShowNonModal() {
  if (isVisible()) return;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  show();
  // Newly shown, it takes the keys (Enter is OK), also where no window
  // manager would hand them over.
  activateWindow();
}

void TAboutBox::BringToFront() {
  ShowNonModal();
  raise();
  activateWindow();
}

void TAboutBox::OKButtonClick() {
  hide();
  if (onOk_) onOk_();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
  // Without a cancel button, Escape does nothing; only OK and the close box
  // hide the box.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace telso::app
