/*
 * Runs the main window: it opens a record, shows its chart and editable report, and saves or
 * prints what is shown. Opening by dialog, drop, recent list, overview or stepping ends in
 * OpenResultFile, which analyses the file first and hands the result to ApplyAnalysis. What the
 * commands may do is kept in state_, and ApplyStates carries it over to the controls, so it has to
 * follow each change of state_. Commands run through RunCommand or RunCommandAt, and those that
 * deal with a file leave its path in errorPlace_ for the error report.
 */
#include "qt/app/TForm1.h"

#include "core/analysis/FailureCause.h"
#include "core/analysis/ResultFile.h"
#include "core/shell/HoverCaption.h"
#include "core/shell/OverviewCsv.h"
#include "core/shell/OverviewTable.h"
#include "core/shell/ProposedFiles.h"
#include "core/text/Cp1251.h"
#include "core/text/NumberFormat.h"
#include "qt/app/BusyCursor.h"
#include "qt/app/ErrorReport.h"
#include "qt/app/GivenRecord.h"
#include "qt/app/Icons.h"
#include "qt/app/MenuBarStyle.h"
#include "qt/app/TAboutBox.h"
#include "qt/app/TOverviewForm.h"
#include "qt/app/WorkLayout.h"
#include "qt/chart/LineChart.h"
#include "qt/export/AnalysisExport.h"
#include "qt/export/ChartExport.h"
#include "qt/export/ChartFill.h"
#include "qt/export/Cp1251String.h"
#include "qt/export/FileSystemPath.h"
#include "qt/export/OverviewExport.h"
#include "qt/export/ProtocolExport.h"
#include "qt/export/ProtocolPage.h"
#include "qt/export/Utf8String.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>  // the system menu; SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE
#endif

namespace telso::app {
namespace {

using exporting::FromCp1251;

constexpr QSize kClientSize = kDesignedClientSize;
constexpr QPoint kStartHintPosition(12, 12);
constexpr int kNoticeWidth = 300;
// Holds the path on each action of the recent records menu. Its mere presence also tells the
// window menu's handler that a click belongs to that submenu.
constexpr const char* kRecentFileProperty = "recentFile";
constexpr int kNoticeMs = 4000;
const QString kCaption = QStringLiteral("TELSO - Методика \"Оперативный счет\"");
const QString kOpenDialogTitle = QStringLiteral("Данные по методике \"Оперативный счет\"");
const QString kOpenDialogFilter = QStringLiteral("Data files (*.txt;*.cry)|*.TXT;*CRY");
const QString kDataFolder = exporting::FromUtf8(shell::kDataFolder);
const QString kAboutCommand = QStringLiteral("О программе");

// One spelling of a file's path, to find it in the overview's list.
QString ComparablePath(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

// The size is in pixels, not points, so the text keeps its size next to the pixel layout of the
// work panel whatever the screen's resolution.
QFont ReportFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(16);
  return font;
}

// The client area (the bevel line at its top) and the work panel (the chart
// above the report) lay out their controls for their size.
class ClientArea : public QWidget {
 public:
  using QWidget::QWidget;
  // Null until CreateWorkPanel has made the line, so a resize before that must skip it.
  QFrame* bevel = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    if (bevel != nullptr) bevel->setGeometry(WorkLayoutFor(event->size()).bevel);
    QWidget::resizeEvent(event);
  }
};

class WorkPanel : public QWidget {
 public:
  using QWidget::QWidget;
  // Set by CreateWorkPanel once both controls exist; until then a resize leaves the missing one
  // alone. The panel only places them, Qt's parent ownership deletes them.
  QWidget* chart = nullptr;
  QWidget* report = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    const WorkLayout layout = WorkLayoutFor(event->size());
    if (chart != nullptr) chart->setGeometry(layout.chart);
    if (report != nullptr) report->setGeometry(layout.report);
    QWidget::resizeEvent(event);
  }
};

}  // namespace

// Makes a tooltip show a label literally. Qt guesses whether a tooltip is rich text, so a label
// that looks like markup would lose its tags on display. Such a label is escaped and wrapped in a
// paragraph that is rich text on purpose, with white-space:pre to keep its spaces and stop
// wrapping; other labels pass unchanged.
QString PointToolTipText(const QString& label) {
  if (!Qt::mightBeRichText(label)) return label;
  return QStringLiteral("<p style=\"white-space:pre\">") + label.toHtmlEscaped() + QStringLiteral("</p>");
}

// The order matters: CreateWindowMenu puts its button into the menu bar that CreateMenus sets up,
// the drop target needs the report made by CreateWorkPanel, and FormCreate comes last because it
// fills and switches the controls made before it.
TForm1::TForm1(FormOptions options, QWidget* parent)
    : QMainWindow(parent),
      ProgramDir_(std::move(options.programDir)),
      DataKey_(std::move(options.dataKey)),
      dialogs_(options.dialogs ? std::move(options.dialogs) : std::make_shared<exporting::QtFileDialogs>()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(kCaption);
  setWindowIcon(ProgramIcon());
  setFont(DialogFont());
  CreateMenus();
  CreateWindowMenu();
  CreateWorkPanel();
  // The report's viewport is listed beside the window because a text edit handles drops over
  // itself, and a file dropped there would not reach the window.
  new RecordDropTarget(this, {this, meAnalysis->viewport()},
                       [this](const QString& file) { OpenGivenRecord(file); });
  // The designed size is that of the client area alone, so the menu bar's height is added on top.
  resize(kClientSize.width(), kClientSize.height() + MainMenu1->sizeHint().height());
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateMenus() {
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  auto* style = new MenuBarStyle();
  style->setParent(MainMenu1);
  MainMenu1->setStyle(style);

  // The captions as designed, with their first letters as access keys.
  mmOpen = new QAction(DataIcon(), QStringLiteral("&Data"), this);
  mmOpen->setObjectName(QStringLiteral("mmOpen"));
  mmOpen->setShortcut(kDataShortcut);
  mmOpen->setToolTip(kDataToolTip);
  // errorPlace_ is handed over with the command because the handlers fill it in while they run:
  // OpenResultFile at its start, the save commands when they fail. Commands without such a place
  // use the plain RunCommand.
  connect(mmOpen, &QAction::triggered, this,
          [this] { RunCommandAt(errorPlace_, [this] { mmOpenClick(); }); });
  MainMenu1->addAction(mmOpen);

  mmSave = new QMenu(QStringLiteral("&Save"), this);
  mmSave->setObjectName(QStringLiteral("mmSave"));
  mmSave->setFont(DialogFont());
  mmSave->setIcon(SaveIcon());
  mmSave->menuAction()->setObjectName(QStringLiteral("mmSaveAction"));
  MainMenu1->addMenu(mmSave);

  mmSaveAnalysis = new QAction(AnalysisIcon(), QStringLiteral("&Analysis"), this);
  mmSaveAnalysis->setObjectName(QStringLiteral("mmSaveAnalysis"));
  connect(mmSaveAnalysis, &QAction::triggered, this,
          [this] { RunCommandAt(errorPlace_, [this] { mmSaveAnalysisClick(); }); });
  mmSave->addAction(mmSaveAnalysis);

  mmSaveChart5sec = new QAction(ChartIcon(), QStringLiteral("&Chart"), this);
  mmSaveChart5sec->setObjectName(QStringLiteral("mmSaveChart5sec"));
  connect(mmSaveChart5sec, &QAction::triggered, this,
          [this] { RunCommandAt(errorPlace_, [this] { btSaveClick(); }); });
  mmSave->addAction(mmSaveChart5sec);

  mmSaveProtocol = new QAction(ProtocolIcon(), QStringLiteral("Протокол (PDF)…"), this);
  mmSaveProtocol->setObjectName(QStringLiteral("mmSaveProtocol"));
  connect(mmSaveProtocol, &QAction::triggered, this,
          [this] { RunCommandAt(errorPlace_, [this] { mmSaveProtocolClick(); }); });
  mmSave->addAction(mmSaveProtocol);
  mmSave->addSeparator();
  mmPrint = new QAction(PrintIcon(), QStringLiteral("Печать…"), this);
  mmPrint->setObjectName(QStringLiteral("mmPrint"));
  mmPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  connect(mmPrint, &QAction::triggered, this, [this] { RunCommand([this] { mmPrintClick(); }); });
  mmSave->addAction(mmPrint);

  // The free right end of the menu bar: short notices that go by themselves.
  notice_ = new QLabel(MainMenu1);
  notice_->setObjectName(QStringLiteral("Notice"));
  notice_->setTextFormat(Qt::PlainText);
  notice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  notice_->setContentsMargins(0, 0, 8, 0);
  // A fixed width keeps the corner of the menu bar steady whether or not a notice is showing, and
  // gives ShowNotice a known width to shorten the text to.
  notice_->setFixedWidth(kNoticeWidth);
  MainMenu1->setCornerWidget(notice_, Qt::TopRightCorner);
  noticeTimer_ = new QTimer(this);
  noticeTimer_->setSingleShot(true);
  noticeTimer_->setInterval(kNoticeMs);
  connect(noticeTimer_, &QTimer::timeout, notice_, &QLabel::clear);

  mmOverview = new QAction(OverviewIcon(), QStringLiteral("Обзор"), this);
  mmOverview->setObjectName(QStringLiteral("mmOverview"));
  mmOverview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  connect(mmOverview, &QAction::triggered, this, [this] { RunCommand([this] { mmOverviewClick(); }); });
  MainMenu1->addAction(mmOverview);

  // Stepping through the overview's files, once Data is enabled.
  const struct {
    QKeyCombination keys;
    int step;
  } steps[] = {{Qt::CTRL | Qt::Key_PageDown, 1}, {Qt::CTRL | Qt::Key_PageUp, -1}};
  for (const auto& step : steps) {
    auto* shortcut = new QShortcut(QKeySequence(step.keys), this);
    connect(shortcut, &QShortcut::activated, this, [this, by = step.step] {
      // A shortcut has no enabled state that ApplyStates would set, unlike the menu's actions, so
      // the state is looked up at each key press.
      if (state_.States().overview) RunCommandAt(errorPlace_, [this, by] { StepResultFile(by); });
    });
  }
}

// Where the window manager owns the system menu, the window carries its own
// at the left end of the menu bar; on Windows the real system menu gets the
// item in FormCreate.
void TForm1::CreateWindowMenu() {
#ifndef Q_OS_WIN
  // Made only off Windows. There windowMenu_, recentMenu_ and windowMenuButton_ are not created
  // here, which is why ShowRecentRecords and PopUpWindowMenu test for null.
  windowMenu_ = new QMenu(this);
  windowMenu_->setObjectName(QStringLiteral("WindowMenu"));
  windowMenu_->setFont(DialogFont());
  const struct {
    const char* name;
    const char* text;
    unsigned command;
  } items[] = {{"WindowRestore", "Восстановить", SC_RESTORE},
               {"WindowMinimize", "Свернуть", SC_MINIMIZE},
               {"WindowMaximize", "Развернуть", SC_MAXIMIZE},
               {"WindowClose", "Закрыть", SC_CLOSE}};
  for (const auto& item : items) {
    QAction* action = windowMenu_->addAction(QString::fromUtf8(item.text));
    action->setObjectName(QString::fromLatin1(item.name));
    // The command number travels in the action's data; the triggered and aboutToShow handlers
    // below read it back from there.
    action->setData(item.command);
    if (item.command == SC_CLOSE) action->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  }
  windowMenu_->addSeparator();
  // The records opened in this run, reopened as Data would.
  recentMenu_ = windowMenu_->addMenu(exporting::FromUtf8(shell::kRecentRecordsCaption));
  recentMenu_->setObjectName(QStringLiteral("RecentRecords"));
  recentMenu_->setFont(DialogFont());
  recentMenu_->menuAction()->setEnabled(false);
  connect(recentMenu_, &QMenu::triggered, this, [this](QAction* action) {
    // The path is copied out of the action first, since a successful open ends in
    // ShowRecentRecords, whose clear() discards the actions of this menu.
    const QString file = action->property(kRecentFileProperty).toString();
    RunCommandAt(errorPlace_, [this, &file] { OpenResultFile(file); });
  });
  windowMenu_->addSeparator();
  QAction* about = windowMenu_->addAction(kAboutCommand);
  about->setObjectName(QStringLiteral("WindowAbout"));
  about->setData(SysCmdAbout);
  // A menu also emits triggered for the actions of its submenus, so a click on a recent record
  // arrives here too, besides the handler above that opens it.
  connect(windowMenu_, &QMenu::triggered, this, [this](QAction* action) {
    if (action->property(kRecentFileProperty).isValid()) return;  // the recent records' own
    const unsigned command = action->data().toUInt();
    RunCommand([this, command] { WMSysCommand(command); });
  });
  // The window manager can change the window's state at any time, so Restore, Maximise and
  // Minimise are set afresh just before the menu appears. Close, About and the submenu are left as
  // they are.
  connect(windowMenu_, &QMenu::aboutToShow, this, [this] {
    const shell::WindowCommands commands = shell::WindowCommandsFor(ShownMaximised(), isMinimized());
    for (QAction* action : windowMenu_->actions()) {
      const unsigned command = action->data().toUInt();
      if (command == SC_RESTORE) action->setEnabled(commands.restore);
      if (command == SC_MAXIMIZE) action->setEnabled(commands.maximize);
      if (command == SC_MINIMIZE) action->setEnabled(commands.minimize);
    }
  });

  windowMenuButton_ = new QToolButton(MainMenu1);
  windowMenuButton_->setObjectName(QStringLiteral("WindowMenuButton"));
  windowMenuButton_->setIcon(ProgramIcon());
  windowMenuButton_->setAutoRaise(true);
  windowMenuButton_->setToolTip(kWindowMenuToolTip);
  windowMenuButton_->setAccessibleName(kWindowMenuName);
  windowMenuButton_->setAccessibleDescription(kWindowMenuToolTip);
  windowMenuButton_->setMenu(windowMenu_);
  windowMenuButton_->setPopupMode(QToolButton::InstantPopup);
  windowMenuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
  MainMenu1->setCornerWidget(windowMenuButton_, Qt::TopLeftCorner);

  for (const QKeyCombination keys : {kWindowMenuShortcut, kWindowMenuSecondShortcut}) {
    auto* shortcut = new QShortcut(QKeySequence(keys), this);
    connect(shortcut, &QShortcut::activated, this, &TForm1::PopUpWindowMenu);
  }
#endif
}

// Shows a notice for kNoticeMs. The text is cut in the middle, so both the start of a path and its
// file name stay readable, to 300 - 8 = 292 pixels, the label's width less its right margin; the
// tooltip has it in full. Starting the timer again while it runs restarts the interval, so a
// second notice after 3 seconds still gets its whole 4.
void TForm1::ShowNotice(const QString& text) {
  notice_->setText(notice_->fontMetrics().elidedText(text, Qt::ElideMiddle, kNoticeWidth - 8));
  notice_->setToolTip(text);
  noticeTimer_->start();
}

void TForm1::ShowSavedNotice(const QString& path) {
  ShowNotice(exporting::FromUtf8(shell::SavedNotice(exporting::ToUtf8(QDir::toNativeSeparators(path)))));
}

// Rebuilds the submenu from recent_ after each successful open. The caption depends on a record's
// place in the list, so all items are made anew rather than one added.
void TForm1::ShowRecentRecords() {
  if (recentMenu_ == nullptr) return;
  recentMenu_->clear();
  const auto& records = recent_.Records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    QAction* action = recentMenu_->addAction(exporting::FromUtf8(shell::RecentRecordCaption(i, records[i])));
    action->setProperty(kRecentFileProperty, exporting::FromUtf8(records[i].path));
  }
  // Reopening a record is the same as using Data, so the submenu also depends on that command's
  // state, not only on having records.
  recentMenu_->menuAction()->setEnabled(!records.empty() && state_.States().data);
}

void TForm1::PopUpWindowMenu() {
  if (windowMenu_ == nullptr || windowMenuButton_ == nullptr) return;
  // The point (0, height) in the button's own coordinates is its lower left corner, so the menu
  // drops down from the button.
  windowMenu_->popup(windowMenuButton_->mapToGlobal(QPoint(0, windowMenuButton_->height())));
}

void TForm1::CreateWorkPanel() {
  // Below the designed size the client area scrolls rather than clips.
  clientScroll_ = new QScrollArea(this);
  clientScroll_->setObjectName(QStringLiteral("ClientScroll"));
  clientScroll_->setFrameShape(QFrame::NoFrame);
  // The client area follows the size of the viewport until that falls below its minimum size; then
  // scroll bars appear. ApplyStates sets that minimum once the work panel is shown.
  clientScroll_->setWidgetResizable(true);
  setCentralWidget(clientScroll_);
  auto* client = new ClientArea();
  client->setObjectName(QStringLiteral("ClientArea"));
  // The scroll area takes ownership of the client area here, which was made without a parent.
  clientScroll_->setWidget(client);

  Bevel1 = new QFrame(client);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setGeometry(WorkLayoutFor(kClientSize).bevel);
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  client->bevel = Bevel1;

  startHint_ = new QLabel(kStartHint, client);
  startHint_->setObjectName(QStringLiteral("StartHint"));
  startHint_->setTextFormat(Qt::PlainText);
  startHint_->move(kStartHintPosition);
  startHint_->adjustSize();

  auto* panel = new WorkPanel(client);
  paWork = panel;
  paWork->setObjectName(QStringLiteral("paWork"));
  // An opaque panel: while shown it covers the bevel line at the top.
  paWork->setAutoFillBackground(true);
  // Only the panel is in the layout, so it fills the whole client area. The bevel line and the
  // start hint stay outside it: ClientArea places the line on each resize, and the hint keeps its
  // fixed position.
  auto* fill = new QVBoxLayout(client);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(paWork);

  const WorkLayout designed = WorkLayoutFor(kClientSize);
  Chart5sec = new chart::LineChart(paWork);
  Chart5sec->setObjectName(QStringLiteral("Chart5sec"));
  Chart5sec->setGeometry(designed.chart);
  exporting::SetUpChart5sec(*Chart5sec);
  // Without tracking, Qt reports moves only while a mouse button is held, and neither caption nor
  // tooltip would follow a free pointer.
  Chart5sec->setMouseTracking(true);
  // Each move serves two independent outputs: the caption under the chart and the highlight with
  // its tooltip. They are separate calls because a running snapshot holds back the second but not
  // the first.
  connect(Chart5sec, &chart::LineChart::mouseMoved, this, [this](QPoint position) {
    RunCommand([this, position] {
      Chart5secMouseMove(position);
      ShowPointerFeedback(position);
    });
  });

  meAnalysis = new QPlainTextEdit(paWork);
  meAnalysis->setObjectName(QStringLiteral("meAnalysis"));
  meAnalysis->setGeometry(designed.report);
  // The panel learns of its controls only now that both exist; from here on its resizeEvent places
  // them, and the designed geometry set above is just the starting point.
  panel->chart = Chart5sec;
  panel->report = meAnalysis;
  meAnalysis->setFont(ReportFont());
  meAnalysis->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  meAnalysis->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  meAnalysis->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The report can be edited by the user. Saving, the protocol and printing therefore read the
  // document's text and do not rely on the analysis result alone.
  meAnalysis->setReadOnly(false);
}

// Returns a reference, so with no record open it needs an empty string that outlives the call; the
// static one serves for that. The reference to a real tag holds only until ApplyAnalysis replaces
// record_.
const std::string& TForm1::RecordTag() const {
  static const std::string kNone;
  return record_ ? record_->recordTag : kNone;
}

const std::string& TForm1::SubjectLine() const {
  static const std::string kNone;
  return record_ ? record_->subjectLine : kNone;
}

void TForm1::FormCreate() {
  // Folder names are appended to ProgramDir_ directly, so it must end in a separator: without one,
  // a program folder "/opt/a" and a data folder "b" would give "/opt/ab". A folder passed in the
  // options has to keep the same rule.
  if (ProgramDir_.isEmpty()) {
    ProgramDir_ = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + '/');
  }
#ifdef Q_OS_WIN
  // The window's own system menu, not a copy: the item ends up after the
  // standard commands, behind a separator.
  HMENU systemMenu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
  AppendMenuW(systemMenu, MF_SEPARATOR, SysCmdAbout, nullptr);
  // On Windows wchar_t has 16 bits, so the UTF-16 text of a QString can be passed as it is.
  AppendMenuW(systemMenu, MF_STRING, SysCmdAbout, reinterpret_cast<LPCWSTR>(kAboutCommand.utf16()));
#endif
  DecodeMemo_.clear();
  meAnalysis->clear();
  Chart5sec->raise();
  // Brings the menus, the start hint and the work panel into line with the starting state; until
  // this call they have Qt's defaults.
  ApplyStates();
  SaveDialog_.filter = exporting::kSaveDialogFilter;
  OpenDialog1.filter = kOpenDialogFilter;
}

// Gives up the buffer that ReadResultFile works with. clear() alone would keep its capacity;
// shrink_to_fit asks for that memory to be released as well.
void TForm1::FormClose() {
  DecodeMemo_.clear();
  DecodeMemo_.shrink_to_fit();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

bool TForm1::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef Q_OS_WIN
  const auto* msg = static_cast<const MSG*>(message);
  // The event type is tested first, so the message is read as a MSG only when Qt says that it is
  // one. RunCommand is used here because this call comes straight from the system's message, not
  // from a menu action.
  if (eventType == "windows_generic_MSG" && msg->message == WM_SYSCOMMAND &&
      static_cast<unsigned>(msg->wParam) == SysCmdAbout) {
    RunCommand([this] { ShowAboutBox(); });
  }
  // The standard handling follows in every case; it ignores SysCmdAbout.
#endif
  return QMainWindow::nativeEvent(eventType, message, result);
}

// The window menu's counterpart to the system command message on Windows. About is followed by the
// default handling like any other command, and falls into its default branch, which does nothing.
void TForm1::WMSysCommand(unsigned command) {
  if (command == SysCmdAbout) ShowAboutBox();
  DefaultSystemCommand(command);
}

// Compares the frame with the screen's free area besides asking Qt, since the maximised flag can
// be set without any window manager having resized the window. The frame, not the client area, is
// what has to fill the screen.
bool TForm1::ShownMaximised() const {
  const QRect frame = frameGeometry();
  const QRect available = screen()->availableGeometry();
  return shell::IsShownMaximised(isMaximized(), {frame.x(), frame.y(), frame.width(), frame.height()},
                                 {available.x(), available.y(), available.width(), available.height()});
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Where no window manager hands the keyboard to a new window, the window
  // asks for it, so that keys reach it before it is first clicked.
  if (!event->spontaneous() && !activatedOnce_) {
    // Only the first show made by the program itself counts. A spontaneous one comes from the
    // window system, for instance when a minimised window is restored, and does not ask for the
    // keyboard here.
    activatedOnce_ = true;
    activateWindow();
  }
}

void TForm1::DefaultSystemCommand(unsigned command) {
  switch (command) {
    case SC_RESTORE: showNormal(); break;
    case SC_MINIMIZE: showMinimized(); break;
    case SC_MAXIMIZE:
      if (isMaximized() && !ShownMaximised()) {
        // Maximised in name only (no window manager carried it out): the
        // window fills the screen's free area itself.
        setGeometry(screen()->availableGeometry());
        // Keeps isMaximized() true after the geometry was set by hand, whatever that call did to
        // the window state, so that Restore has a maximised state to leave.
        setWindowState(windowState() | Qt::WindowMaximized);
      } else {
        showMaximized();
      }
      break;
    case SC_CLOSE: close(); break;
    default: break;
  }
}

// Leaves a box that is already visible where it is, unlike mmAboutClick, which raises it. Both do
// nothing while no About box has been set.
void TForm1::ShowAboutBox() {
  if (aboutBox_ != nullptr) aboutBox_->ShowNonModal();
}

void TForm1::mmAboutClick() {
  if (aboutBox_ != nullptr) aboutBox_->BringToFront();
}

// Takes note that the About box was confirmed and passes the new state on. Changing state_ alone
// would leave the commands on screen as they were.
void TForm1::EnableData() {
  state_.AboutConfirmed();
  ApplyStates();
}

// The one place where state_ reaches the controls. It only sets what the states say, so calling it
// again without a change does no harm.
void TForm1::ApplyStates() {
  const shell::CommandStates states = state_.States();
  mmOpen->setEnabled(states.data);
  mmOverview->setEnabled(states.overview);
  mmSave->menuAction()->setEnabled(states.save);
  // The protocol items go with Save; the print shortcut reaches its item
  // even while the menu is closed.
  mmSaveProtocol->setEnabled(states.save);
  mmPrint->setEnabled(states.save);
  startHint_->setVisible(states.startHint);
  if (states.workPanel) {
    // From now on the area holds the chart and the report at no less than
    // their least size; until then there is nothing to scroll to.
    clientScroll_->widget()->setMinimumSize(kMinimumClientSize);
  }
  paWork->setVisible(states.workPanel);
}

// Each use starts with an empty name in the data folder, whatever was chosen before. Cancelling
// returns before errorPlace_, openedFile_ or the window is touched.
void TForm1::mmOpenClick() {
  OpenDialog1.title = kOpenDialogTitle;
  OpenDialog1.fileName.clear();
  OpenDialog1.initialFolder = ProgramDir_ + kDataFolder;
  const auto file = dialogs_->GetOpenFileName(this, OpenDialog1);
  if (!file) return;
  OpenResultFile(*file);
}

void TForm1::OpenGivenRecord(const QString& file) {
  RunCommandAt(errorPlace_, [this, &file] { OpenResultFile(file); });
}

void TForm1::OpenResultFile(const QString& file) {
  // Both paths are set before anything can throw. The error report then names this file, and
  // stepping starts from it even when it could not be read, so a bad record does not hold the user
  // at the one before.
  errorPlace_ = QDir::toNativeSeparators(file);
  openedFile_ = ComparablePath(file);
  BusyCursor busy;
  // The whole analysis before the window is touched: a record that fails
  // leaves the window as it was.
  const char separator = text::RegionalDecimalSeparator();
  const analysis::AnalysisResult result =
      analysis::ReadResultFile(exporting::FileSystemPath(file), DataKey_, separator, DecodeMemo_);
  // Everything derived from the result is made here, before ApplyAnalysis changes the window. The
  // report is kept as finished file bytes, so an unedited report is later saved exactly as
  // analysed.
  OpenRecord record{
      result.recordTag, result.subjectLine,
      exporting::AnalysisFileBytes(std::vector<std::string>(result.report.begin(), result.report.end())),
      exporting::ProtocolOfRecord(result, separator, file)};
  ApplyAnalysis(result, separator, std::move(record));
  // Comes after ApplyAnalysis because RecordTag() reads record_, which would still be the previous
  // record. A file that fails never gets this far and so does not enter the list.
  recent_.Opened(exporting::ToUtf8(QDir::toNativeSeparators(openedFile_)),
                 exporting::ToUtf8(FromCp1251(RecordTag())));
  ShowRecentRecords();
}

// Replaces the whole of what is shown: record_, report, chart and caption belong to one record and
// must change together, since the save commands combine them, for example the tag from record_
// with the text in the editor.
void TForm1::ApplyAnalysis(const analysis::AnalysisResult& result, char decimalSeparator, OpenRecord record) {
  HidePointerFeedback();  // it named a point of the record before
  record_ = std::move(record);

  QStringList lines;
  for (const auto& line : result.report) lines.append(FromCp1251(line));
  // Painting is held back so that the report appears at once in its final form.
  meAnalysis->setUpdatesEnabled(false);
  meAnalysis->setPlainText(lines.join(QLatin1Char('\n')));
  // Marks the text as unedited. mmSaveAnalysisClick decides by this flag whether to write the
  // stored bytes or the text in the editor.
  meAnalysis->document()->setModified(false);
  meAnalysis->setUpdatesEnabled(true);

  exporting::FillChart5sec(*Chart5sec, result, decimalSeparator);
  // A label of the record before would stay under this record's chart.
  ApplyCaption(shell::CaptionAfterRecordApplied());

  state_.RecordApplied();
  ApplyStates();
}

// The overview is made at the first use and then kept, so its order and selection last between
// visits; StepResultFile relies on that. Its signals are connected only once, inside this branch,
// as a second connection would run each command twice.
void TForm1::mmOverviewClick() {
  if (overview_ == nullptr) {
    overview_ =
        new TOverviewForm({ProgramDir_ + kDataFolder, DataKey_, text::RegionalDecimalSeparator()}, this);
    connect(overview_, &TOverviewForm::exportRequested, this,
            [this] { RunCommandAt(errorPlace_, [this] { SaveOverviewClick(); }); });
    connect(overview_, &TOverviewForm::openRequested, this, [this](const QString& file) {
      RunCommandAt(errorPlace_, [this, &file] {
        // If the record cannot be opened, the exception skips the two calls below and the overview
        // stays in front.
        OpenResultFile(file);
        // The record just opened comes to the front, over the overview.
        raise();
        activateWindow();
      });
    });
  }
  overview_->show();
  overview_->raise();
  overview_->activateWindow();
}

// Writes the table of the data folder as CSV, which works from the folder itself and not from the
// rows on display. An empty returned path means that nothing was saved, so no notice follows.
void TForm1::SaveOverviewClick() {
  const QString dataFolder = ProgramDir_ + kDataFolder;
  const std::string key = DataKey_;
  try {
    const QString saved = exporting::SaveOverviewCsv(
        overview_, *dialogs_, OverviewDialog_, ProgramDir_,
        exporting::AskBeforeReplacingOverviewCsv(overview_), [&] {
          // The busy cursor lives inside the callback, so it covers the building of the table and
          // not the time the user spends in the dialog.
          BusyCursor busy;
          return shell::OverviewCsv(exporting::ToUtf8(dataFolder), key, text::RegionalDecimalSeparator());
        });
    if (!saved.isEmpty()) ShowSavedNotice(saved);
  } catch (...) {
    // The name in the dialog may lack its extension, so the error report gets the name that was to
    // be written. Rethrowing leaves the reporting to RunCommandAt.
    errorPlace_ = QDir::toNativeSeparators(
        exporting::FromUtf8(shell::WithCsvExtension(exporting::ToUtf8(OverviewDialog_.fileName))));
    throw;
  }
}

// Opens the neighbour of the current file, with step 1 for the next and -1 for the previous. The
// order is that of the overview window if it exists, so stepping follows the sorting the user sees
// there. With no file to go to, it beeps, shows a notice and changes nothing.
void TForm1::StepResultFile(int step) {
  QStringList files;
  if (overview_ != nullptr) {
    files = overview_->OrderedFiles();
  } else {
    // Not opened yet: the overview's first order, by name.
    for (const std::filesystem::path& file :
         shell::FilesInNameOrder(exporting::FileSystemPath(ProgramDir_ + kDataFolder))) {
#ifdef Q_OS_WIN
      // A path's native text is wide on Windows, so it goes into a QString without passing through
      // a narrow encoding.
      files.append(QString::fromStdWString(file.native()));
#else
      files.append(exporting::FromFileSystemPath(file));
#endif
    }
  }
  std::vector<std::string> comparable;
  comparable.reserve(static_cast<std::size_t>(files.size()));
  // openedFile_ went through ComparablePath too, so different spellings meet: "/d/x/../r.txt" and
  // "/d/r.txt" both become "/d/r.txt". The entries keep the order of files, so an index into one
  // is valid for the other.
  for (const QString& file : files) comparable.push_back(exporting::ToUtf8(ComparablePath(file)));
  const shell::StepOutcome outcome = shell::StepThrough(comparable, exporting::ToUtf8(openedFile_), step);
  if (!outcome.target) {
    QApplication::beep();
    ShowNotice(exporting::FromUtf8(shell::EndNotice(step)));
    return;
  }
  const QString& next = files[static_cast<qsizetype>(*outcome.target)];
  // The selection moves before the record is read, so the overview shows where the stepping has
  // got to even if the file fails to open.
  if (overview_ != nullptr) overview_->SelectFile(next);
  OpenResultFile(next);
}

void TForm1::mmSaveAnalysisClick() {
  const QTextDocument& document = *meAnalysis->document();
  try {
    const bool saved = exporting::SaveAnalysis(
        this, *dialogs_, SaveDialog_, ProgramDir_, FromCp1251(RecordTag()), [this, &document] {
          // An untouched report is written from the stored bytes; an edited one is converted from
          // the editor's lines. value() throws if no record is open, which ends in the error
          // report like any other failure.
          return document.isModified() ? exporting::AnalysisFileBytes(exporting::DocumentLines(document))
                                       : record_.value().reportBytes;
        });
    if (saved) ShowSavedNotice(SaveDialog_.fileName);
  } catch (...) {
    // The target: the name the dialog returned, or the proposed one when
    // its folder is missing.
    errorPlace_ = QDir::toNativeSeparators(SaveDialog_.fileName);
    throw;
  }
}

void TForm1::btSaveClick() {
  // The snapshot shows the chart, not the pointer's tooltip or highlight.
  HidePointerFeedback();
  // The save dialog runs an event loop, so the pointer can still move over the chart; the flag
  // stops ShowPointerFeedback from bringing the highlight back before the picture is taken.
  snapshotRunning_ = true;
  // The destructor clears the flag on every way out, including a cancelled dialog and an
  // exception. A flag left set would switch off the tooltips for good.
  const struct Resume {
    bool& running;
    ~Resume() { running = false; }
  } resume{snapshotRunning_};
  try {
    if (exporting::SaveChartSnapshot(*Chart5sec, *dialogs_, SaveDialog_, ProgramDir_, FromCp1251(RecordTag()),
                                     exporting::AskBeforeReplacing(this))) {
      ShowSavedNotice(exporting::WithGifExtension(SaveDialog_.fileName));
    }
  } catch (...) {
    errorPlace_ = QDir::toNativeSeparators(exporting::WithGifExtension(SaveDialog_.fileName));
    throw;
  }
}

// Works on a copy, so the protocol kept in record_ stays as analysed. The report lines come from
// the editor with the user's changes, and the date is that of the output, not of the opening.
exporting::ProtocolContent TForm1::CurrentProtocol() const {
  exporting::ProtocolContent protocol = record_.value().protocol;
  protocol.reportLines = exporting::DocumentLines(*meAnalysis->document());
  protocol.created = QDate::currentDate();
  return protocol;
}

void TForm1::mmSaveProtocolClick() {
  try {
    // The protocol is passed as a function, and CurrentProtocol reads the editor only when
    // SaveProtocol calls it.
    if (exporting::SaveProtocol(this, *dialogs_, ProtocolDialog_, ProgramDir_, FromCp1251(RecordTag()),
                                exporting::AskBeforeReplacingProtocol(this),
                                [this] { return CurrentProtocol(); })) {
      ShowSavedNotice(exporting::WithPdfExtension(ProtocolDialog_.fileName));
    }
  } catch (...) {
    errorPlace_ = QDir::toNativeSeparators(exporting::WithPdfExtension(ProtocolDialog_.fileName));
    throw;
  }
}

void TForm1::mmPrintClick() {
  QPrinter printer(QPrinter::HighResolution);
  exporting::SetProtocolPageLayout(printer);
  printer.setDocName(FromCp1251(RecordTag()) + exporting::kProtocolNameSuffix);
  QPrintDialog dialog(&printer, this);
  // Printing to a file proposes what Save > Protocol proposes, not a file
  // in the home folder.
  if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) {
    file->setText(exporting::ProposedProtocolPath(ProgramDir_, FromCp1251(RecordTag())));
  }
  if (dialog.exec() != QDialog::Accepted) return;
  // A non-empty path here means printing to a PDF file, an empty one a real printer. Only the file
  // earns a saved notice at the end.
  const QString pdfFile =
      printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
  exporting::PrintProtocol(printer, pdfFile, CurrentProtocol(),
                           "Cannot print on " + printer.printerName().toStdString());
  if (!pdfFile.isEmpty()) ShowSavedNotice(pdfFile);
}

// Outside the plot the hit is given as -1 without asking the chart, so a point near the edge
// cannot answer for a pointer on the axes.
void TForm1::Chart5secMouseMove(QPoint position) {
  const bool inPlot = chart::InPlotRectangle(Chart5sec->PlotRect(), position);
  ApplyCaption(shell::CaptionAfterPointerMove(
      inPlot, inPlot ? Chart5sec->HitTest(exporting::kSeries5sec, position) : -1));
}

// Carries out what the shell code decided. caKeep leaves the present text alone, which may be a
// point's label from an earlier move; change.point is read only for caPointLabel.
void TForm1::ApplyCaption(shell::CaptionChange change) {
  switch (change.action) {
    case shell::caKeep: break;
    case shell::caAxisTitle: Chart5sec->SetBottomAxisCaption(exporting::kBottomAxisCaption); break;
    case shell::caPointLabel:
      Chart5sec->SetBottomAxisCaption(Chart5sec->PointLabel(exporting::kSeries5sec, change.point));
      break;
  }
}

void TForm1::ShowPointerFeedback(QPoint position) {
  if (snapshotRunning_) return;
  const QRect plot = Chart5sec->PlotRect();
  const int hit =
      chart::InPlotRectangle(plot, position) ? Chart5sec->HitTest(exporting::kSeries5sec, position) : -1;
  if (hit < 0) {
    HidePointerFeedback();
    return;
  }
  Chart5sec->SetHighlightedPoint(exporting::kSeries5sec, hit);
  // The tooltip wants a global position but the plot rectangle in the chart's own coordinates. Qt
  // hides the tooltip by itself once the pointer leaves that rectangle.
  QToolTip::showText(Chart5sec->mapToGlobal(position),
                     PointToolTipText(Chart5sec->PointLabel(exporting::kSeries5sec, hit)), Chart5sec, plot);
}

void TForm1::HidePointerFeedback() {
  // The pair -1, -1 stands for no highlighted point. It is set before the test below because a
  // highlight can outlast a tooltip that has timed out.
  Chart5sec->SetHighlightedPoint(-1, -1);
  if (!QToolTip::isVisible()) return;
  // QToolTip::hideText() lets the tooltip linger for a moment; a snapshot
  // may follow at once, so it goes now, as the tooltip itself goes when it
  // times out.
  QToolTip::hideText();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Qt's tooltip window is a private class, so it can be recognised only by its class name.
    // close() takes it off the screen at once, while deleteLater() puts off the deletion until
    // control is back in the event loop.
    if (window->inherits("QTipLabel") && window->isVisible()) {
      window->close();
      window->deleteLater();
    }
  }
}

}  // namespace telso::app
