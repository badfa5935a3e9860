/*
 * Builds the About window as an ordinary window that behaves like a dialog, and reports its OK
 * through a callback. The constructor registers the class, creates the window at the owner's DPI
 * and fills it with controls; WindowProc then finds the object through the window's user data and
 * passes messages to Handle. The owner's message loop has to offer its messages to
 * HandleDialogMessage, or Enter and Tab do not work here. OK and the close box both just hide the
 * window, so the same object can be shown again.
 */
#include "win/TAboutBox.h"

#include "win/Dpi.h"
#include "win/Resources.h"

#include <commctrl.h>

#include <string>

namespace telso::win {
namespace {

constexpr int kWebLabelId = 100;
constexpr int kAppIconId = 101;
constexpr SIZE kClientSize{298, 225};
constexpr RECT kPanel{8, 8, 8 + 281, 8 + 185};
constexpr COLORREF kShadowColour = RGB(128, 128, 128);

// The bounds keep a width and a height where RECT has right and bottom, and child() in
// CreateControls reads them so. kPanel, in contrast, is a true rectangle.
struct LabelSpec {
  const wchar_t* text;
  RECT bounds;  // left, top, width, height within the panel
  DWORD alignment;
};

// Texts and places in the panel; Label3 has three lines.
const LabelSpec kLabels[] = {
    {L"Методика диагностики процессов\r\nвнимания и оперативной памяти\r\n\"Оперативный счет\"",
     {61, 28, 174, 39},
     SS_CENTER},
    {L" Version 3.01", {13, 76, 139, 13}, SS_LEFT},
    {L"© 2003-2026 TELSO team", {13, 95, 182, 13}, SS_LEFT},
    {L"Contact points are: ", {16, 128, 250, 13}, SS_CENTER},
    {L"WWW: https://telso.example", {16, 147, 250, 13}, SS_CENTER},
    {L"E-Mail: support@telso.example", {8, 164, 250, 13}, SS_CENTER},
};

// The negated height asks for that character height instead of a cell height. The caller owns the
// font.
HFONT MakeUiFont(int height, int weight) {
  return ::CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"MS Sans Serif");
}

}  // namespace

// WindowProc sets window_ while CreateWindowExW is still running. dpi_ must be known before the
// frame is computed, since Scaled uses it: at 144 DPI the client area of 298 x 225 becomes 447 x
// 338.
TAboutBox::TAboutBox(HINSTANCE instance, HWND owner, std::function<void()> onOk)
    : instance_(instance), onOk_(std::move(onOk)) {
  // The static initialiser registers the class once, at the first box; later boxes reuse it.
  static const ATOM registered = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kAboutClassName;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(IDI_PROGRAM));
    return ::RegisterClassExW(&windowClass);
  }();
  (void)registered;
  dpi_ = WindowDpi(owner);
  constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame{0, 0, Scaled(kClientSize.cx), Scaled(kClientSize.cy)};
  AdjustWindowRectForDpi(frame, kStyle, false, kExStyle, dpi_);
  window_ =
      ::CreateWindowExW(kExStyle, kAboutClassName, kAboutCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, this);
  CreateControls();
}

// The window goes before the fonts its controls draw with. It may be gone already, because Windows
// destroys an owned window together with its owner.
TAboutBox::~TAboutBox() {
  if (::IsWindow(window_)) ::DestroyWindow(window_);
  if (font_ != nullptr) ::DeleteObject(font_);
  if (boldFont_ != nullptr) ::DeleteObject(boldFont_);
}

// The fonts come first, since child() sends font_ to each control it makes; the tooltips come
// last, since they need the controls' handles.
void TAboutBox::CreateControls() {
  font_ = MakeUiFont(Scaled(11), FW_NORMAL);
  boldFont_ = MakeUiFont(Scaled(11), FW_BOLD);
  const auto child = [this](const wchar_t* className, const wchar_t* text, DWORD style, RECT bounds, int id) {
    HWND control = ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, Scaled(bounds.left),
                                     Scaled(bounds.top), Scaled(bounds.right), Scaled(bounds.bottom), window_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  };
  // Moves a place from panel to client coordinates and leaves the size alone: {61, 28, 174, 39}
  // becomes {69, 36, 174, 39}.
  const auto inPanel = [](RECT r) {
    return RECT{kPanel.left + r.left, kPanel.top + r.top, r.right, r.bottom};
  };

  // SS_OWNERDRAW brings WM_DRAWITEM, where the shadowed text is painted. SS_NOTIFY makes a static
  // control take mouse messages, which its tooltip depends on.
  WebLabel_ = child(L"STATIC", L"TELSO-ОС.Analysis", SS_OWNERDRAW | SS_NOTIFY, inPanel({56, 10, 185, 15}),
                    kWebLabelId);
  // Loaded without LR_SHARED, so the box owns the icon and destroys it in WM_DESTROY.
  icon_ = static_cast<HICON>(::LoadImageW(instance_, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON, Scaled(32),
                                          Scaled(32), LR_DEFAULTCOLOR));
  AppIcon_ = child(L"STATIC", nullptr, SS_ICON | SS_REALSIZECONTROL | SS_NOTIFY, inPanel({12, 8, 32, 32}),
                   kAppIconId);
  ::SendMessageW(AppIcon_, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  for (const LabelSpec& label : kLabels)
    child(L"STATIC", label.text, label.alignment | SS_NOPREFIX, inPanel(label.bounds), -1);
  child(L"STATIC", nullptr, SS_ETCHEDHORZ, inPanel({5, 120, 271, 2}), -1);
  OKButton_ = child(L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, {111, 196, 75, 25}, IDOK);

  toolTips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
  const auto addTip = [this](HWND control, const wchar_t* text) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is the control itself, and the tooltip subclasses it to see the mouse, so no
    // message has to be relayed.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text);
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  };
  addTip(WebLabel_, L"Web Site");
  addTip(AppIcon_, L"Click twice here!");
}

void TAboutBox::Show() {
  if (Visible()) return;
  RECT frame{};
  ::GetWindowRect(window_, &frame);
  // Centred on the primary screen: a frame 300 pixels wide on a screen of 1920 starts at 810.
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  ::SetWindowPos(window_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(window_, SW_SHOW);
  ::SetFocus(OKButton_);
}

// IsDialogMessageW dispatches what it handles, so after true the caller must not dispatch the
// message again. A hidden box claims nothing.
bool TAboutBox::HandleDialogMessage(MSG& message) {
  return Visible() && ::IsDialogMessageW(window_, &message) != FALSE;
}

// The box is hidden before the callback, which in the main window can open a result file and show
// an error message.
void TAboutBox::OKButtonClick() {
  ::ShowWindow(window_, SW_HIDE);
  if (onOk_) onOk_();
}

// The object is stored at WM_NCCREATE, and window_ with it, because Handle needs both before
// CreateWindowExW returns. Messages before that moment find no object and get the default
// handling; WM_NCDESTROY cuts the link again.
LRESULT CALLBACK TAboutBox::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TAboutBox*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TAboutBox*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || message == WM_NCDESTROY) {
    if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT TAboutBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // IsDialogMessageW asks this when Enter is pressed; the answer makes it send IDOK as a
    // WM_COMMAND.
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) OKButtonClick();
      // Escape (IDCANCEL) does nothing: the box has no cancel button.
      return 0;
    case WM_CLOSE:
      // The close box only hides the box; Data keeps its state.
      ::ShowWindow(window_, SW_HIDE);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = ::BeginPaint(window_, &paint);
      // The panel is a drawn frame, not a window: a sunken outer and a raised inner edge give a
      // groove.
      RECT panel{Scaled(kPanel.left), Scaled(kPanel.top), Scaled(kPanel.right), Scaled(kPanel.bottom)};
      ::DrawEdge(dc, &panel, BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT);
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != kWebLabelId) break;
      // The program's name in bold with its shadow to the right and below.
      HDC dc = item->hDC;
      RECT bounds = item->rcItem;
      ::FillRect(dc, &bounds, ::GetSysColorBrush(COLOR_BTNFACE));
      const HGDIOBJ old = ::SelectObject(dc, boldFont_);
      ::SetBkMode(dc, TRANSPARENT);
      wchar_t text[64];
      const int length = ::GetWindowTextW(item->hwndItem, text, 64);
      constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
      // The shadow is drawn first so that the text covers it. Its offset follows the DPI: 1 pixel
      // at 96, 2 at 144.
      RECT shadow = bounds;
      ::OffsetRect(&shadow, Scaled(1), Scaled(1));
      ::SetTextColor(dc, kShadowColour);
      ::DrawTextW(dc, text, length, &shadow, kFormat);
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::DrawTextW(dc, text, length, &bounds, kFormat);
      ::SelectObject(dc, old);
      return TRUE;
    }
    case WM_DESTROY:
      if (icon_ != nullptr) ::DestroyIcon(icon_);
      icon_ = nullptr;
      break;
    default: break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace telso::win
