/*
 * Decodes and analyses the result files found in a data folder and lists them, one row per file,
 * in a window with a text filter and sortable columns. Scan builds the rows and hands them to
 * table_, which holds the filter and the order; Arrange then brings the list control, the count
 * label and the header arrows into line with it. The list control stores no text of its own and
 * asks for cells while painting, so a change to table_ has to be followed by Arrange. Opening a
 * row only passes its path to the onOpen callback. Closing the window hides it, so the rows and
 * their order outlive it on screen.
 */
#include "win/TOverviewForm.h"

#include "core/analysis/ResultFile.h"
#include "core/analysis/ResultFolder.h"
#include "win/Dpi.h"
#include "win/WinText.h"

#include <commctrl.h>

#include <exception>
#include <optional>
#include <stdexcept>

namespace telso::win {
namespace {

namespace fs = std::filesystem;

// Handle tells the controls apart by these ids; they must stay clear of IDOK (1) and IDCANCEL (2),
// which arrive through the same WM_COMMAND.
constexpr int kFilterId = 100;
constexpr int kListId = 101;
constexpr SIZE kInitialSize{1200, 560};
constexpr COLORREF kErrorColour = RGB(255, 0, 0);  // clRed, as the chart marks a wrong answer

// Pixels at 96 dpi, indexed by the column number of the analysis table. They add up to 1240, a
// little more than the initial window width of 1200, so the list starts out with a horizontal
// scroll bar.
constexpr int kColumnWidths[analysis::ovColumnCount] = {170, 110, 200, 260, 70, 70, 60, 60, 60, 60, 60, 60};

// u8string gives UTF-8 whatever the system code page is; the bytes are copied one by one because
// its character type is not char.
std::string Utf8Name(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

TOverviewForm::TOverviewForm(HINSTANCE instance, HWND owner, Options options,
                             std::function<void(const fs::path&)> onOpen)
    : instance_(instance),
      options_(std::move(options)),
      onOpen_(std::move(onOpen)),
      table_(options_.decimalSeparator) {
  // A window class can be registered only once per process under a name, so the static runs this
  // for the first form and later ones reuse it.
  static const ATOM registered = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kOverviewClassName;
    windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
    return ::RegisterClassExW(&windowClass);
  }();
  (void)registered;
  // Must come before the window is created, because Scaled depends on dpi_ for the initial size
  // and for the font and layout after it.
  dpi_ = WindowDpi(owner);
  // Created without WS_VISIBLE, so nothing appears until Show. Passing this as the last argument
  // lets WindowProc bind the object while the call is still running.
  window_ = ::CreateWindowExW(
      WS_EX_CONTROLPARENT, kOverviewClassName, WideFromUtf8(shell::kOverviewCaption).c_str(),
      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, Scaled(kInitialSize.cx),
      Scaled(kInitialSize.cy), owner, nullptr, instance, this);
  CreateControls();
}

TOverviewForm::~TOverviewForm() {
  // Windows destroys an owned window together with its owner, so the handle may already be dead
  // here. The font goes last, once no control uses it.
  if (::IsWindow(window_)) ::DestroyWindow(window_);
  if (font_ != nullptr) ::DeleteObject(font_);
}

void TOverviewForm::CreateControls() {
  font_ =
      ::CreateFontW(-Scaled(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"MS Sans Serif");
  // Controls are created with zero size and get their places from LayOut. New children go to the
  // bottom of the Z-order, so creation order is also the Tab order, and the label must stay the
  // first one created: LayOut finds it as the first child.
  const auto child = [this](DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                            int id) {
    HWND control =
        ::CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  };
  child(0, L"STATIC", WideFromUtf8(shell::kOverviewFilterLabel).c_str(), SS_LEFT | SS_CENTERIMAGE, -1);
  edFilter_ = child(WS_EX_CLIENTEDGE, L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, kFilterId);
  lbCount_ = child(0, L"STATIC", L"", SS_LEFT | SS_CENTERIMAGE, -1);
  // LVS_OWNERDATA makes the list virtual: it knows only a row count and requests text through
  // LVN_GETDISPINFOW.
  lvFiles_ = child(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                   LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, kListId);
  ::SendMessageW(lvFiles_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < analysis::ovColumnCount; ++column) {
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    info.fmt = analysis::IsNumericColumn(column) ? LVCFMT_RIGHT : LVCFMT_LEFT;
    info.cx = Scaled(kColumnWidths[column]);
    std::wstring title = WideFromUtf8(shell::OverviewColumnTitle(column));
    info.pszText = title.data();
    ::SendMessageW(lvFiles_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
  }
  // Sizes that arrived during window creation were skipped because the list did not exist yet, so
  // the first placement is made here.
  LayOut();
}

void TOverviewForm::LayOut() {
  RECT client{};
  ::GetClientRect(window_, &client);
  // At 96 dpi the list starts at y = 2 * 8 + 22 = 38 and is 46 pixels shorter than the client
  // area, which leaves a margin of 8 below it. The width and height are held at zero or more for
  // very small windows.
  const int margin = Scaled(8), row = Scaled(22);
  HWND label = ::GetWindow(window_, GW_CHILD);
  ::MoveWindow(label, margin, margin, Scaled(50), row, TRUE);
  ::MoveWindow(edFilter_, margin + Scaled(54), margin, Scaled(300), row, TRUE);
  ::MoveWindow(lbCount_, margin + Scaled(370), margin, Scaled(300), row, TRUE);
  ::MoveWindow(lvFiles_, margin, 2 * margin + row, std::max<LONG>(0, client.right - 2 * margin),
               std::max<LONG>(0, client.bottom - 3 * margin - row), TRUE);
}

void TOverviewForm::Show() {
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  // The folder is read again at every Show, on the calling thread, hence the wait cursor.
  Scan();
  ::SetCursor(previous);
  ::ShowWindow(window_, ::IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  ::SetForegroundWindow(window_);
  ::SetFocus(lvFiles_);
}

// A file that cannot be listed, decoded or analysed becomes a failed row carrying the error text,
// so one bad file does not end the scan.
void TOverviewForm::Scan() {
  std::vector<analysis::OverviewRow> rows;
  for (const analysis::FoundFile& file : analysis::FindResultFiles(options_.dataFolder)) {
    std::string shown = Utf8Name(file.path.lexically_relative(options_.dataFolder));
    // lexically_relative yields an empty path when no relative form exists and "." when both paths
    // are equal; the full path is shown instead.
    if (shown.empty() || shown == ".") shown = Utf8Name(file.path);
    try {
      // Thrown only to reach the catch below, so that search errors and decoding errors make the
      // same kind of row.
      if (file.error) throw std::runtime_error(*file.error);
      const std::string plain = analysis::DecodeResultFile(file.path, options_.dataKey);
      rows.push_back(analysis::MakeOverviewRow(file.path, shown,
                                               analysis::AnalyseRecord(plain, options_.decimalSeparator)));
    } catch (const std::exception& error) {
      rows.push_back(analysis::MakeFailedOverviewRow(file.path, shown, error.what()));
    }
  }
  table_.SetRows(std::move(rows));
  Arrange();
}

void TOverviewForm::Arrange() {
  ::SendMessageW(lvFiles_, LVM_SETITEMCOUNT, table_.ShownCount(), 0);
  ::InvalidateRect(lvFiles_, nullptr, TRUE);
  ::SetWindowTextW(lbCount_, WideFromUtf8(table_.CountText()).c_str());
  // The header shows the sorting column and its direction.
  HWND header = reinterpret_cast<HWND>(::SendMessageW(lvFiles_, LVM_GETHEADER, 0, 0));
  for (int column = 0; column < analysis::ovColumnCount; ++column) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    // Both arrow bits are cleared first so that the previous sorting column loses its arrow; the
    // other format bits, such as alignment, are kept.
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (column == table_.Order().column) item.fmt |= table_.Order().ascending ? HDF_SORTUP : HDF_SORTDOWN;
    ::SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
  }
}

// Gives the files as currently filtered and sorted, as copies that a later scan does not touch.
// Files hidden by the filter are left out.
std::vector<fs::path> TOverviewForm::OrderedFiles() const {
  std::vector<fs::path> files;
  files.reserve(table_.ShownCount());
  for (std::size_t i = 0; i < table_.ShownCount(); ++i) files.push_back(table_.ShownRow(i).path);
  return files;
}

// Paths are compared as they stand. If the file is not among the shown rows, the selection stays
// as it was.
void TOverviewForm::SelectFile(const fs::path& file) {
  for (std::size_t i = 0; i < table_.ShownCount(); ++i) {
    if (table_.ShownRow(i).path == file) {
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      ::SendMessageW(lvFiles_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&state));
      ::SendMessageW(lvFiles_, LVM_ENSUREVISIBLE, i, FALSE);
      return;
    }
  }
}

void TOverviewForm::OpenItem(int item) {
  // A list notification can carry -1 for no item, so both ends of the range are checked.
  if (item < 0 || static_cast<std::size_t>(item) >= table_.ShownCount()) return;
  if (onOpen_) onOpen_(table_.ShownRow(static_cast<std::size_t>(item)).path);
}

// Meant for the message loop, before a message is dispatched: true means it has been consumed.
// IsDialogMessageW supplies Tab movement and turns Enter and Escape into the IDOK and IDCANCEL
// commands that Handle answers. While the window is hidden, messages are left to the caller.
bool TOverviewForm::HandleDialogMessage(MSG& message) {
  if (!::IsWindowVisible(window_) || (!::IsChild(window_, message.hwnd) && message.hwnd != window_))
    return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_F5) {
    Scan();
    return true;
  }
  return ::IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK TOverviewForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TOverviewForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // CreateWindowExW has not returned yet, but Handle already passes window_ to DefWindowProcW,
    // so it must be set now.
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TOverviewForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE find no object and get default handling. At WM_NCDESTROY
  // the link is cleared so that nothing reaches the object through a dead window.
  if (self == nullptr || message == WM_NCDESTROY) {
    if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT TOverviewForm::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (lvFiles_ != nullptr) LayOut();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kFilterId && HIWORD(wParam) == EN_CHANGE) {
        const int length = ::GetWindowTextLengthW(edFilter_);
        // One extra character holds the terminator that GetWindowTextW writes: for "ab" the buffer
        // is 3 long and is cut back to 2 below.
        std::wstring filter(static_cast<std::size_t>(length) + 1, L'\0');
        ::GetWindowTextW(edFilter_, filter.data(), length + 1);
        filter.resize(static_cast<std::size_t>(length));
        // Runs at every edit of the text and works on the rows already scanned, without reading
        // files.
        table_.SetFilter(Utf8FromWide(filter));
        Arrange();
        return 0;
      }
      if (LOWORD(wParam) == IDOK) {
        // Enter: the selected row's file, else the first one shown.
        const int selected = static_cast<int>(
            ::SendMessageW(lvFiles_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        // LVM_GETNEXTITEM returns -1 when nothing is selected, which is passed on as an empty
        // optional.
        const std::optional<std::size_t> row = shell::RowForEnter(
            selected < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(selected)),
            table_.ShownCount());
        if (row) OpenItem(static_cast<int>(*row));
        return 0;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::ShowWindow(window_, SW_HIDE);
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->idFrom != kListId) break;
      switch (header->code) {
        case LVN_GETDISPINFOW: {
          auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
          if ((info->item.mask & LVIF_TEXT) == 0) return 0;
          const std::size_t item = static_cast<std::size_t>(info->item.iItem);
          if (item >= table_.ShownCount()) return 0;
          // The list reads the text through the pointer after this handler returns, so it is kept
          // in a member; a local string would be gone by then. The next request overwrites it.
          cellText_ = WideFromUtf8(table_.CellText(item, info->item.iSubItem));
          info->item.pszText = cellText_.data();
          return 0;
        }
        case LVN_COLUMNCLICK: {
          const int column = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
          const analysis::OverviewOrder& order = table_.Order();
          // A click on the sorting column reverses it, and another column starts ascending: with
          // column 2 ascending, clicking 2 gives descending, then clicking 5 gives 5 ascending.
          table_.SortBy(column, column == order.column ? !order.ascending : true);
          Arrange();
          return 0;
        }
        case LVN_ITEMACTIVATE: OpenItem(reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem); return 0;
        case NM_CUSTOMDRAW: {
          auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
          // Without this reply the list would not send the per-item stage in which failed rows are
          // coloured.
          if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
          if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            const std::size_t item = draw->nmcd.dwItemSpec;
            if (item < table_.ShownCount() && table_.ShownRow(item).failed) draw->clrText = kErrorColour;
            return CDRF_DODEFAULT;
          }
          return CDRF_DODEFAULT;
        }
        default: break;
      }
      break;
    }
    // The default handling would destroy the window, and a later Show would have nothing to
    // display.
    case WM_CLOSE: ::ShowWindow(window_, SW_HIDE); return 0;
    default: break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace telso::win
