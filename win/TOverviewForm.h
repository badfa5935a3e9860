// «Обзор данных»: every result file under the Data folder (subfolders
// included) as one row of a list view: file, tag, subject, examination line,
// mean, SD, number of wrong answers and the five times; a failing file in
// red with its message. A click on a column header sorts by it (again: the
// other way), the filter box keeps the rows with a cell that contains its
// text, and a double click or Enter opens the row's file in the main window.
//
// The folder is read whenever the window is shown (and on F5); rows, order
// and filter are the shell's (core/shell/OverviewTable.h).
#pragma once

#include "core/shell/OverviewTable.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace telso::win {

inline constexpr wchar_t kOverviewClassName[] = L"TOverviewForm";

class TOverviewForm {
 public:
  struct Options {
    std::filesystem::path dataFolder;
    std::string dataKey;
    char decimalSeparator = ',';
  };

  TOverviewForm(HINSTANCE instance, HWND owner, Options options,
                std::function<void(const std::filesystem::path&)> onOpen);
  ~TOverviewForm();
  TOverviewForm(const TOverviewForm&) = delete;
  TOverviewForm& operator=(const TOverviewForm&) = delete;

  HWND Handle() const { return window_; }
  // Reads the folder again and shows the window in front.
  void Show();
  bool HandleDialogMessage(MSG& message);

  // The files of the rows shown, in their order.
  std::vector<std::filesystem::path> OrderedFiles() const;
  void SelectFile(const std::filesystem::path& file);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void LayOut();
  void Scan();
  void Arrange();
  void OpenItem(int item);
  int Scaled(int pixels) const { return ::MulDiv(pixels, dpi_, 96); }

  HINSTANCE instance_;
  Options options_;
  std::function<void(const std::filesystem::path&)> onOpen_;
  HWND window_ = nullptr;
  HWND edFilter_ = nullptr;
  HWND lbCount_ = nullptr;
  HWND lvFiles_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  shell::OverviewTable table_;
  mutable std::wstring cellText_;  // the text last handed to the list view
};

}  // namespace telso::win
