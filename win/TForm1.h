// The main window on Windows: the menu bar with Data and Save (Analysis,
// Chart), the chart and the analysis report, and "О программе" at the end
// of the window's system menu.
//
// «Обзор» (Ctrl+O), enabled with Data, lists the result files under Data;
// Ctrl+PgDown and Ctrl+PgUp open the next and previous file of its order
// (before the overview is opened: by name). «Недавние записи» reopens the
// records of this run.
//
// States: Data and Save start disabled and the work area (chart and report)
// hidden; only the About box's OK enables Data; the first completed Data
// command enables Save and shows the work area; nothing disables them
// again. A Data command applies a record's complete analysis or, when it
// fails, nothing at all. Errors of a command end it and are shown in one
// message box captioned "TELSO.OC.An". The chart and the report take
// their designed places at the designed client size of 1024 x 730 and
// share a maximised window's larger one (core/shell/WorkLayout.h).
#pragma once

#include "core/shell/HoverCaption.h"
#include "core/shell/RecentRecords.h"
#include "core/shell/WindowState.h"
#include "core/shell/WorkLayout.h"
#include "win/ChartView.h"
#include "win/TAboutBox.h"
#include "win/TOverviewForm.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telso::win {

inline constexpr wchar_t kApplicationTitle[] = L"TELSO.OC.An";
inline constexpr wchar_t kFormClassName[] = L"TForm1";
inline constexpr wchar_t kFormCaption[] = L"TELSO - Методика \"Оперативный счет\"";
inline constexpr UINT SysCmdAbout = 1025;

class TForm1 {
 public:
  struct Options {
    std::wstring programDir;  // with a trailing separator
    std::string dataKey;      // a valid key
    std::wstring openFile;    // a result file named on the command line, opened once Data is enabled
  };

  TForm1(HINSTANCE instance, Options options);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return window_; }
  void Show(int showCommand);
  // Runs the message loop until the window has closed; returns the exit code.
  int Run();

  // What the About box's OK does.
  void EnableData();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void FormCreate();
  void CreateMenus();
  void CreateWorkArea();
  void LayOut();
  shell::WorkLayout CurrentLayout() const;
  void PlaceWorkArea();
  void WMSysCommand(WPARAM command);
  void mmAboutClick();
  void mmOpenClick();
  void OpenResultFile(const std::wstring& file);
  void mmOverviewClick();
  // Opens the next (+1) or previous (-1) file of the overview's order.
  void StepResultFile(int step);
  void mmSaveAnalysisClick();
  void btSaveClick();
  // The protocol page: on the PDF printer when there is one, or on any printer.
  void mmSaveProtocolClick();
  void mmPrintClick();
  void PrintProtocolOn(const std::wstring& preferredPrinter);
  void ApplyCaption(const shell::CaptionChange& change);
  void Chart5secMouseMove(POINT position);
  void ShowPointerTip(POINT position, int hit);
  void HidePointerTip();
  void RepaintBeforeCapture();

  // Runs a command; an error it raises is shown with the place it worked on.
  void RunCommand(const std::function<void()>& command);
  void ShowError(const std::string& message, const std::string& cause) const;
  std::string ReportBytes() const;
  void ApplyStates();
  void ShowRecentRecords();
  // UTF-8, with its trailing separator.
  std::string ProgramDir() const;
  std::filesystem::path DataFolderPath() const;
  // Where a Save command's dialog proposes to write (UTF-8 suffix); throws
  // the error of a file that cannot be created when the folder is missing.
  std::wstring ProposedSavePath(std::string_view suffix);
  int Scaled(int pixels) const { return ::MulDiv(pixels, dpi_, 96); }

  HINSTANCE instance_;
  Options options_;
  HWND window_ = nullptr;
  HMENU MainMenu1_ = nullptr;
  HMENU mmSave_ = nullptr;
  HWND meAnalysis_ = nullptr;
  ChartView* Chart5sec_ = nullptr;
  HWND pointerTip_ = nullptr;
  HFONT memoFont_ = nullptr;
  HFONT hintFont_ = nullptr;
  std::unique_ptr<TAboutBox> AboutBox_;
  std::unique_ptr<TOverviewForm> overview_;
  HACCEL accelerators_ = nullptr;
  std::vector<HBITMAP> menuPictures_;
  int dpi_ = 96;
  shell::WindowState state_;
  shell::RecentRecords recent_;
  HMENU recentMenu_ = nullptr;
  bool startHintShown_ = true;
  bool busy_ = false;
  bool snapshotRunning_ = false;

  std::string DecodeMemo_;            // the last loaded and unscrambled record
  std::string RecordTag_;             // Windows-1251
  std::string SubjectLine_;           // Windows-1251
  std::string reportBytes_;           // the unedited report as Save > Analysis writes it
  std::wstring errorPlace_;           // the file the running command works on
  std::filesystem::path openedFile_;  // the record shown
};

}  // namespace telso::win
