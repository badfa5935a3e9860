// The main window: the menu bar with Data and Save, the work panel with the
// solving-time chart and the analysis report, and the window menu with
// "О программе".
//
// States (core/shell/WindowState.h): Data and Save start disabled and the work
// panel hidden; only the About box's OK enables Data; the first completed
// Data command enables Save and shows the panel; nothing disables them
// again. A Data command applies a record's complete analysis or, when it
// fails, nothing at all.
#pragma once

#include "core/analysis/AnalysisResult.h"
#include "core/shell/HoverCaption.h"
#include "core/shell/RecentRecords.h"
#include "core/shell/WindowState.h"
#include "qt/export/FileDialogs.h"
#include "qt/export/ProtocolPage.h"

#include <QMainWindow>

#include <memory>
#include <optional>
#include <string>

class QAction;
class QFrame;
class QLabel;
class QScrollArea;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace telso::chart {
class LineChart;
}

namespace telso::app {

class TAboutBox;
class TOverviewForm;

// The identifiers of the window commands, as the system menu has them
// (on Windows the standard ones come from windows.h).
#ifndef Q_OS_WIN
inline constexpr unsigned SC_RESTORE = 0xF120;
inline constexpr unsigned SC_MINIMIZE = 0xF020;
inline constexpr unsigned SC_MAXIMIZE = 0xF030;
inline constexpr unsigned SC_CLOSE = 0xF060;
#endif
inline constexpr unsigned SysCmdAbout = 1025;

// The window menu's shortcuts: Alt+Space as on Windows, and one that window
// managers leave to the program where they keep Alt+Space for their own menu.
inline constexpr auto kWindowMenuShortcut = Qt::ALT | Qt::Key_Space;
inline constexpr auto kWindowMenuSecondShortcut = Qt::CTRL | Qt::ALT | Qt::Key_Space;
// Data's key: Ctrl+O is the overview's.
inline constexpr auto kDataShortcut = Qt::CTRL | Qt::Key_D;
inline const QString kDataToolTip = QStringLiteral("Открыть файл результатов (Ctrl+D)");
// How to start, shown in the empty work area while Data is disabled.
#ifdef Q_OS_WIN
inline const QString kStartHint = QStringLiteral(
    "Чтобы начать, откройте «О программе» в системном меню окна (Alt+Space) и нажмите OK; "
    "затем Data (Ctrl+D) открывает файл результатов.");
#else
inline const QString kStartHint = QStringLiteral(
    "Чтобы начать, откройте «О программе» в меню окна (значок слева в строке меню, "
    "Ctrl+Alt+Space) и нажмите OK; затем Data (Ctrl+D) открывает файл результатов.");
#endif
inline const QString kWindowMenuToolTip =
    QStringLiteral("Меню окна: «О программе» и команды окна (Alt+Space или Ctrl+Alt+Space)");
inline const QString kWindowMenuName = QStringLiteral("Меню окна");

// The pointer tooltip's text for a point label: the label itself, or, when
// Qt would take the label for markup (a record field may hold "<"), the
// label escaped in markup that shows it literally.
QString PointToolTipText(const QString& label);

// The record on screen: what its analysis gave the window's commands.
struct OpenRecord {
  std::string recordTag;    // Windows-1251
  std::string subjectLine;  // Windows-1251
  std::string reportBytes;  // the report as the record had it, saved while unedited
  exporting::ProtocolContent protocol;
};

struct FormOptions {
  QString programDir;                               // with a trailing separator
  std::string dataKey;                              // a valid key (core/analysis/Settings.h)
  std::shared_ptr<exporting::FileDialogs> dialogs;  // empty: the dialogs the user sees
};

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(FormOptions options, QWidget* parent = nullptr);
  ~TForm1() override;

  void SetAboutBox(TAboutBox* aboutBox) { aboutBox_ = aboutBox; }

  const QString& ProgramDir() const { return ProgramDir_; }
  // Empty while no record is on screen.
  const std::string& RecordTag() const;                          // Windows-1251
  const std::string& SubjectLine() const;                        // Windows-1251
  const std::string& DecodeMemo() const { return DecodeMemo_; }  // Windows-1251

  // The shared save dialog, also used by Save > Chart.
  exporting::FileDialogState& SaveDialog() { return SaveDialog_; }
  exporting::FileDialogs& Dialogs() { return *dialogs_; }
  chart::LineChart* Chart() const { return Chart5sec; }

  // The system-command handler: "О программе" shows the About box; every
  // command then gets the window's standard handling.
  void WMSysCommand(unsigned command);

  // Enables Data and the overview (the About box's OK).
  void EnableData();

  // What the Data command does with the file its dialog returned: load,
  // unscramble and analyse it, then apply the whole result (busy cursor
  // throughout). Throws the error the report shows; the window is then
  // unchanged.
  void OpenResultFile(const QString& file);
  // A file given from outside the Data dialog (the command line, a drop):
  // opened as the dialog's choice is, its error shown by the error report.
  void OpenGivenRecord(const QString& file);
  // Opens the file `step` places after (before, when negative) the one
  // opened last, in the overview's current order (by name before it was
  // first opened); at either end a beep and a notice.
  void StepResultFile(int step);
  TOverviewForm* Overview() const { return overview_; }
  // Opens the window menu below its button.
  void PopUpWindowMenu();
  // Shows a short text at the right end of the menu bar for a few seconds.
  void ShowNotice(const QString& text);
  // «Сохранено: <name>» after a save.
  void ShowSavedNotice(const QString& path);
  // The window menu's list of the records opened in this run.
  void ShowRecentRecords();

 public slots:
  void mmOpenClick();
  void mmSaveAnalysisClick();
  void btSaveClick();
  void mmSaveProtocolClick();
  void mmPrintClick();
  void mmAboutClick();
  void mmOverviewClick();
  // The overview's CSV file, saved from the overview window.
  void SaveOverviewClick();
  void Chart5secMouseMove(QPoint position);
  // Beside the pointer: the tooltip with the label of the point under it and
  // its marker drawn larger; both go when no point is under it. Not while a
  // snapshot of the chart is being taken.
  void ShowPointerFeedback(QPoint position);
  void HidePointerFeedback();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void FormCreate();
  void FormClose();
  void CreateMenus();
  void CreateWindowMenu();
  void CreateWorkPanel();
  void ShowAboutBox();
  void DefaultSystemCommand(unsigned command);
  // Maximised as the user sees it (shell::IsShownMaximised).
  bool ShownMaximised() const;
  // decimalSeparator: the one the record was read with, for the chart too.
  void ApplyAnalysis(const analysis::AnalysisResult& result, char decimalSeparator, OpenRecord record);
  void ApplyCaption(shell::CaptionChange change);
  // Sets the controls' states from state_.
  void ApplyStates();
  // The protocol of the record on screen with the report as the memo holds it.
  exporting::ProtocolContent CurrentProtocol() const;

  QMenuBar* MainMenu1 = nullptr;
  QAction* mmOpen = nullptr;
  QMenu* mmSave = nullptr;
  QFrame* Bevel1 = nullptr;
  exporting::FileDialogState OpenDialog1;
  QAction* mmSaveChart5sec = nullptr;
  exporting::FileDialogState SaveDialog_;
  QAction* mmSaveAnalysis = nullptr;
  QWidget* paWork = nullptr;
  chart::LineChart* Chart5sec = nullptr;
  QPlainTextEdit* meAnalysis = nullptr;
  QAction* mmSaveProtocol = nullptr;
  QAction* mmPrint = nullptr;
  exporting::FileDialogState ProtocolDialog_;
  exporting::FileDialogState OverviewDialog_;
  QToolButton* windowMenuButton_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QAction* mmOverview = nullptr;
  TOverviewForm* overview_ = nullptr;  // made when first opened, kept while hidden
  QString openedFile_;                 // the file the last open was for
  QScrollArea* clientScroll_ = nullptr;
  QLabel* startHint_ = nullptr;
  QLabel* notice_ = nullptr;
  QTimer* noticeTimer_ = nullptr;
  QString errorPlace_;  // the file the running command works on
  bool snapshotRunning_ = false;
  bool activatedOnce_ = false;

  shell::WindowState state_;
  shell::RecentRecords recent_;
  QString ProgramDir_;
  std::string DataKey_;
  std::string DecodeMemo_;
  std::optional<OpenRecord> record_;
  std::shared_ptr<exporting::FileDialogs> dialogs_;
  TAboutBox* aboutBox_ = nullptr;
};

}  // namespace telso::app
