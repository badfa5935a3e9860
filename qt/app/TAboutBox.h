// The About box: a small non-modal window naming the program and the test.
// Its OK button hides it and enables the main window's Data command, the
// only thing that does; the close box only hides it.
#pragma once

#include <QDialog>
#include <QFont>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace telso::app {

// A bold caption with a shadow to the right and below.
class ShadowLabel : public QWidget {
  Q_OBJECT

 public:
  ShadowLabel(QString caption, QWidget* parent);
  QString Caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  // onOk runs after the box has hidden itself (the main window enables Data).
  explicit TAboutBox(std::function<void()> onOk, QWidget* parent = nullptr);

  // Shows the box centred on the screen unless it is already visible, in
  // which case it stays where it is, neither moved nor raised.
  void ShowNonModal();
  // Shows the box and brings it to the front.
  void BringToFront();

 public slots:
  void OKButtonClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPushButton* OKButton;
  QFrame* Panel2;
  ShadowLabel* WebLabel;
  QLabel* AppIcon;
  QLabel* Label1;
  QLabel* Label2;
  QFrame* Bevel1;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label3;
  std::function<void()> onOk_;
};

// The font of both windows: "MS Sans Serif", 11 pixels, any sans serif face.
QFont DialogFont();

}  // namespace telso::app
