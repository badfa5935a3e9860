// The About box: a small non-modal window that names the program and the
// test it analyses. Its OK button (also the Enter key) hides it and enables
// the main window's Data command; its close box only hides it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>

namespace telso::win {

inline constexpr wchar_t kAboutClassName[] = L"TAboutBox";
inline constexpr wchar_t kAboutCaption[] = L"О программе";

class TAboutBox {
 public:
  // Creates the About box hidden, owned by `owner`; onOk runs after OK has
  // hidden it.
  TAboutBox(HINSTANCE instance, HWND owner, std::function<void()> onOk);
  ~TAboutBox();
  TAboutBox(const TAboutBox&) = delete;
  TAboutBox& operator=(const TAboutBox&) = delete;

  HWND Handle() const { return window_; }
  bool Visible() const { return ::IsWindowVisible(window_) != FALSE; }
  // Shows the box centred on the screen; one already shown stays where it is
  // and is not brought to the front.
  void Show();
  // Keyboard handling of the box (Enter presses OK, Tab moves); true when
  // the message was the box's.
  bool HandleDialogMessage(MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void OKButtonClick();
  int Scaled(int pixels) const { return ::MulDiv(pixels, dpi_, 96); }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HWND OKButton_ = nullptr;
  HWND WebLabel_ = nullptr;
  HWND AppIcon_ = nullptr;
  HWND toolTips_ = nullptr;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
  HICON icon_ = nullptr;
  int dpi_ = 96;
  std::function<void()> onOk_;
};

}  // namespace telso::win
