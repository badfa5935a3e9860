/*
 * Runs the main window: it opens a result file, shows its report and chart, and saves or prints
 * them. Menu items and shortcut keys arrive as WM_COMMAND in Handle, which checks state_ and
 * starts the matching method through RunCommand, where failures become a message box. The file
 * dialog, the recent list, the overview window, stepping and the start option all end in
 * OpenResultFile, which fills the memo, the chart and the fields that saving and printing read.
 * After a change of state_, ApplyStates carries it to the menu and the controls. Places are worked
 * out at 96 DPI and scaled by dpi_.
 */
#include "win/TForm1.h"

// windows.h defines a macro RGB that the core's graphics header must not see.
#undef RGB
#include "core/graphics/Bitmap.h"

#include "core/analysis/FailureCause.h"
#include "core/analysis/ReportFileBytes.h"
#include "core/analysis/ResultFile.h"
#include "core/graphics/AtomicFile.h"
#include "core/graphics/Exceptions.h"
#include "core/shell/ErrorMessage.h"
#include "core/shell/HoverCaption.h"
#include "core/shell/OverviewTable.h"
#include "core/shell/ProposedFiles.h"
#include "core/shell/RecentRecords.h"
#include "core/shell/WorkLayout.h"
#include "core/text/Cp1251.h"
#include "core/text/NumberFormat.h"
#include "win/Dpi.h"
#include "win/MenuPictures.h"
#include "win/ProtocolPrint.h"
#include "win/ScreenCapture.h"
#include "win/SnapshotGif.h"
#include "win/WinText.h"

#include <commctrl.h>
#include <commdlg.h>

#include <exception>
#include <filesystem>
#include <iterator>
#include <vector>

namespace telso::win {
namespace {

// The values serve as menu, accelerator and child-window identifiers and all arrive in the low
// word of WM_COMMAND, so they must stay apart. Recent records count up from kIdRecentFirst, which
// therefore stays last: the record at index 2 has 303.
enum CommandId : int {
  kIdOpen = 101,
  kIdSaveAnalysis,
  kIdSaveChart,
  kIdOverview,
  kIdSaveProtocol,
  kIdPrint,
  kIdNextFile,
  kIdPreviousFile,
  kIdMemo = 201,
  kIdChart,
  kIdRecentFirst = 301,  // and on, one per recent record
};

// Without WS_THICKFRAME the window cannot be dragged to another size, but it can be maximised.
// WS_CLIPCHILDREN keeps the form's own painting off the chart and the memo.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
constexpr SIZE kClientSize{shell::kDesignedClientWidth, shell::kDesignedClientHeight};
// Positions in the menu bar, counted from 0 in the order in which CreateMenus appends: Data, Save,
// overview, recent records. The two popups are addressed this way because they are given no
// command identifier.
constexpr int kSaveMenuPosition = 1;
constexpr int kRecentMenuPosition = 3;
constexpr wchar_t kOverviewItem[] = L"&Обзор\tCtrl+O";
constexpr wchar_t kPdfPrinter[] = L"Microsoft Print to PDF";

// Filters: one entry each, the pattern parts as given (the second pattern
// has no dot, so it matches every name ending in those letters).
constexpr wchar_t kOpenDialogFilter[] = L"Data files (*.txt;*.cry)\0*.TXT;*CRY\0";
// The name and the pattern end in a zero each, and the literal's own terminator is the second zero
// that closes the list.
constexpr wchar_t kSaveDialogFilter[] = L"Reults files (*.txt;*gif)\0*.TXT;*GIF\0";
constexpr wchar_t kOpenDialogTitle[] = L"Данные по методике \"Оперативный счет\"";
constexpr wchar_t kAnalysisDialogTitle[] = L"Запись результатов анализа в txt.файл";
constexpr wchar_t kChartDialogTitle[] = L"Запись времени ответов в gif-файл";
constexpr wchar_t kStartHint[] =
    L"Чтобы начать, откройте «О программе» в системном меню окна (Alt+Space) и нажмите OK.";

// title and filter are borrowed pointers that must outlive the dialog; the callers pass constants.
struct FileDialog {
  const wchar_t* title;
  const wchar_t* filter;
  std::wstring initialDir;
  std::wstring fileName;
  DWORD flags;
};

// Runs the dialog; the full name chosen, or nothing when the user cancels.
std::optional<std::wstring> RunFileDialog(HWND owner, const FileDialog& dialog, bool save) {
  // The buffer carries the proposed name in and the chosen path out. The copy stops one short of
  // its size, so a terminating zero is left.
  std::vector<wchar_t> name(32768, L'\0');
  dialog.fileName.copy(name.data(), name.size() - 1);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = dialog.filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrInitialDir = dialog.initialDir.empty() ? nullptr : dialog.initialDir.c_str();
  ofn.lpstrTitle = dialog.title;
  // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory.
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | dialog.flags;
  const BOOL accepted = save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
  // The dialog returns FALSE for a cancel and also for a failure of its own; the callers take
  // either as nothing chosen.
  if (!accepted) return std::nullopt;
  return std::wstring(name.data());
}

// Writes the file so that it appears complete or not at all, and as an
// ordinary file: the temporary file it was written as is hidden.
void SaveFile(const std::wstring& path, std::string_view bytes) {
  graphics::WriteFileAtomically(std::filesystem::path(path), bytes);
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  constexpr DWORD kTemporaryOnes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kTemporaryOnes) != 0) {
    // An empty attribute set has to be written as FILE_ATTRIBUTE_NORMAL. Hidden and archive (0x22)
    // becomes archive (0x20); hidden and temporary alone (0x102) becomes 0 and so NORMAL.
    DWORD plain = attributes & ~kTemporaryOnes;
    ::SetFileAttributesW(path.c_str(), plain == 0 ? FILE_ATTRIBUTE_NORMAL : plain);
  }
}

// A folder of that name counts as well.
bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The memo's lines as the user sees them, each paragraph whole.
std::vector<std::wstring> MemoWideLines(HWND memo) {
  const int length = ::GetWindowTextLengthW(memo);
  // One character more than the text, for the terminator GetWindowTextW writes; the resize below
  // cuts it off again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(memo, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  std::vector<std::wstring> lines;
  if (text.empty()) return lines;
  std::size_t start = 0;
  // Splits at each CR LF. The letter a, two line breaks and the letter b give three lines, the
  // middle one empty; a text that ends in a line break gives an empty last line.
  for (;;) {
    const std::size_t end = text.find(L"\r\n", start);
    // On the last line end is npos, so the count is too large and substr stops at the end of the
    // text.
    lines.emplace_back(std::wstring_view(text).substr(start, end - start));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  return lines;
}

// The same lines in code page 1251, the encoding in which ReportFileBytes also gets an unedited
// report.
std::vector<std::string> MemoLines(HWND memo) {
  std::vector<std::string> lines;
  for (const std::wstring& line : MemoWideLines(memo)) lines.push_back(Cp1251FromWide(line));
  return lines;
}

// Holds the wait cursor for one scope. The flag is the form's busy_, which WM_SETCURSOR reads,
// since a cursor set just once would be replaced at the next mouse move. A throw ends the scope
// before RunCommand opens its message box, so the ordinary cursor is back by then.
struct BusyCursor {
  explicit BusyCursor(bool& busy) : busy_(busy) {
    busy_ = true;
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  }
  ~BusyCursor() {
    busy_ = false;
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  bool& busy_;
};

}  // namespace

// The window is created at a size for 96 DPI, because its real DPI is known only once it exists;
// FormCreate then corrects the size. WindowProc sets window_ while CreateWindowExW is still
// running. The About box comes last, as it needs the finished window for its owner.
TForm1::TForm1(HINSTANCE instance, Options options) : instance_(instance), options_(std::move(options)) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kFormClassName;
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                        ::GetSystemMetrics(SM_CXSMICON),
                                                        ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  ::RegisterClassExW(&windowClass);
  ChartView::Register(instance);

  RECT frame{0, 0, kClientSize.cx, kClientSize.cy};
  ::AdjustWindowRectEx(&frame, kFormStyle, TRUE, 0);
  window_ =
      ::CreateWindowExW(0, kFormClassName, kFormCaption, kFormStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, this);
  FormCreate();
  AboutBox_ = std::make_unique<TAboutBox>(instance, window_, [this] { EnableData(); });
}

// The overview and the About box go first: both were given window_ and hold callbacks into this
// form. After a normal close window_ is already gone, hence the IsWindow test. The fonts follow
// the window whose controls use them.
TForm1::~TForm1() {
  overview_.reset();
  AboutBox_.reset();
  if (accelerators_ != nullptr) ::DestroyAcceleratorTable(accelerators_);
  for (HBITMAP bitmap : menuPictures_) ::DeleteObject(bitmap);
  if (::IsWindow(window_)) ::DestroyWindow(window_);
  if (memoFont_ != nullptr) ::DeleteObject(memoFont_);
  if (hintFont_ != nullptr) ::DeleteObject(hintFont_);
}

// dpi_ is read before anything is scaled. ApplyStates runs last because it touches the menus, the
// chart and the memo that the two calls before it make.
void TForm1::FormCreate() {
  dpi_ = WindowDpi(window_);
  RECT frame{0, 0, Scaled(kClientSize.cx), Scaled(kClientSize.cy)};
  AdjustWindowRectForDpi(frame, kFormStyle, true, 0, dpi_);
  ::SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // The window's own system menu, not a copy: a separator and then
  // "О программе" at its very end.
  HMENU systemMenu = ::GetSystemMenu(window_, FALSE);
  ::AppendMenuW(systemMenu, MF_SEPARATOR, SysCmdAbout, nullptr);
  ::AppendMenuW(systemMenu, MF_STRING, SysCmdAbout, L"О программе");

  CreateMenus();
  CreateWorkArea();
  ApplyStates();
}

// The order of the entries in the menu bar fixes kSaveMenuPosition and kRecentMenuPosition; a new
// entry ahead of them shifts both. The bar owns its popups and the window owns the bar, so they
// are destroyed along with the window.
void TForm1::CreateMenus() {
  MainMenu1_ = ::CreateMenu();
  mmSave_ = ::CreatePopupMenu();
  ::AppendMenuW(mmSave_, MF_STRING, kIdSaveAnalysis, L"&Analysis");
  ::AppendMenuW(mmSave_, MF_STRING, kIdSaveChart, L"&Chart");
  ::AppendMenuW(mmSave_, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(mmSave_, MF_STRING, kIdSaveProtocol, L"&Протокол (PDF)…");
  ::AppendMenuW(mmSave_, MF_STRING, kIdPrint, L"П&ечать…\tCtrl+P");
  ::AppendMenuW(MainMenu1_, MF_STRING, kIdOpen, L"&Data");
  ::AppendMenuW(MainMenu1_, MF_POPUP, reinterpret_cast<UINT_PTR>(mmSave_), L"&Save");
  ::AppendMenuW(MainMenu1_, MF_STRING | MF_GRAYED, kIdOverview, kOverviewItem);
  recentMenu_ = ::CreatePopupMenu();
  ::AppendMenuW(MainMenu1_, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(recentMenu_),
                WideFromUtf8(shell::kRecentRecordsCaption).c_str());
  ::SetMenu(window_, MainMenu1_);
  const int pictureSize = ::GetSystemMetrics(SM_CXSMICON);
  // Attaches a picture to one item and keeps the bitmap in menuPictures_ for the destructor,
  // because a menu does not free its items' bitmaps. An item whose picture cannot be made stays
  // plain text.
  const auto picture = [this, pictureSize](HMENU menu, UINT item, bool byPosition, TMenuPicture kind) {
    HBITMAP bitmap = MakeMenuPicture(kind, pictureSize);
    if (bitmap == nullptr) return;
    menuPictures_.push_back(bitmap);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = bitmap;
    ::SetMenuItemInfoW(menu, item, byPosition ? TRUE : FALSE, &info);
  };
  picture(MainMenu1_, kIdOpen, false, mpData);
  picture(MainMenu1_, kSaveMenuPosition, true, mpSave);
  picture(mmSave_, kIdSaveAnalysis, false, mpAnalysis);
  picture(mmSave_, kIdSaveChart, false, mpChart);
  // The keys send the same commands as the menu. Next and previous file (Ctrl+Page Down and
  // Ctrl+Page Up) have no menu item to be greyed, so the check in Handle is what holds them back.
  ACCEL keys[] = {
      {FVIRTKEY | FCONTROL, 'O', kIdOverview},
      {FVIRTKEY | FCONTROL, 'P', kIdPrint},
      {FVIRTKEY | FCONTROL, VK_NEXT, kIdNextFile},
      {FVIRTKEY | FCONTROL, VK_PRIOR, kIdPreviousFile},
  };
  accelerators_ = ::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

// Both controls are created without a size. LayOut gives them fonts and places, so it has to
// follow their creation.
void TForm1::CreateWorkArea() {
  Chart5sec_ = ChartView::Create(window_, kIdChart, RECT{0, 0, 0, 0});
  Chart5sec_->SetDpi(dpi_);
  Chart5sec_->onMouseMove = [this](POINT position) { Chart5secMouseMove(position); };
  Chart5sec_->onMouseLeave = [this] { HidePointerTip(); };

  meAnalysis_ = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
      0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdMemo)), instance_, nullptr);
  // The memo holds any report: no limit below the record's size.
  ::SendMessageW(meAnalysis_, EM_SETLIMITTEXT, 0, 0);

  pointerTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
  // A tracking tooltip appears where and when the code says. Its tool is identified by the chart's
  // handle and the identifier 0, and ShowPointerTip and HidePointerTip must name the same pair.
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = Chart5sec_->Handle();
  tool.lpszText = const_cast<wchar_t*>(L"");
  ::SendMessageW(pointerTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  LayOut();
}

// Renews what depends on dpi_, once at creation and again after a change of DPI. The memo's
// character height of 16 is 24 pixels at 144 DPI.
void TForm1::LayOut() {
  if (memoFont_ != nullptr) ::DeleteObject(memoFont_);
  memoFont_ =
      ::CreateFontW(-Scaled(16), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Courier New");
  if (hintFont_ != nullptr) ::DeleteObject(hintFont_);
  hintFont_ =
      ::CreateFontW(-Scaled(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"MS Sans Serif");
  ::SendMessageW(meAnalysis_, WM_SETFONT, reinterpret_cast<WPARAM>(memoFont_), TRUE);
  PlaceWorkArea();
  Chart5sec_->SetDpi(dpi_);
}

// Turns the client area back into units of 96 DPI, in which the layout is computed; PlaceWorkArea
// and WM_PAINT scale the rectangles up again. At 144 DPI a client width of 1536 goes in as 1024.
shell::WorkLayout TForm1::CurrentLayout() const {
  RECT client{};
  ::GetClientRect(window_, &client);
  return shell::WorkLayoutFor(::MulDiv(client.right, 96, dpi_), ::MulDiv(client.bottom, 96, dpi_));
}

void TForm1::PlaceWorkArea() {
  const shell::WorkLayout layout = CurrentLayout();
  const auto place = [this](HWND control, const shell::ScreenRect& r) {
    ::MoveWindow(control, Scaled(r.x), Scaled(r.y), Scaled(r.width), Scaled(r.height), TRUE);
  };
  place(Chart5sec_->Handle(), layout.chart);
  place(meAnalysis_, layout.report);
}

void TForm1::Show(int showCommand) {
  ::ShowWindow(window_, showCommand);
  ::UpdateWindow(window_);
  // A result file to open waits for the About box's OK, the one thing that
  // enables Data: the box is shown at once.
  if (!options_.openFile.empty()) AboutBox_->Show();
}

int TForm1::Run() {
  MSG message{};
  // GetMessageW returns 0 at WM_QUIT and -1 on an error; either ends the loop.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The two other windows look at each message first, and one they have handled must not be
    // dispatched a second time.
    if (AboutBox_ != nullptr && AboutBox_->HandleDialogMessage(message)) continue;
    if (overview_ != nullptr && overview_->HandleDialogMessage(message)) continue;
    // TranslateAcceleratorW would send the command to window_ wherever the key was pressed, so
    // keys typed in windows outside the form are kept out.
    const bool ours = message.hwnd == window_ || ::IsChild(window_, message.hwnd);
    if (ours && ::TranslateAcceleratorW(window_, accelerators_, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

// Runs at each OK of the About box. The start file is moved out and the option cleared before the
// file is opened, so a second OK does not open it again, even after a failed first attempt.
void TForm1::EnableData() {
  state_.AboutConfirmed();
  ApplyStates();
  if (!options_.openFile.empty()) {
    const std::wstring file = std::move(options_.openFile);
    options_.openFile.clear();
    RunCommand([this, &file] { OpenResultFile(file); });
  }
}

// To be called after a change of state_ or recent_. The recent menu also needs at least one
// record, so it stays grey while the list is empty.
void TForm1::ApplyStates() {
  const shell::CommandStates states = state_.States();
  const auto enable = [](bool enabled) { return enabled ? MF_ENABLED : MF_GRAYED; };
  ::EnableMenuItem(MainMenu1_, kIdOpen, MF_BYCOMMAND | enable(states.data));
  ::EnableMenuItem(MainMenu1_, kIdOverview, MF_BYCOMMAND | enable(states.overview));
  ::EnableMenuItem(MainMenu1_, kSaveMenuPosition, MF_BYPOSITION | enable(states.save));
  ::EnableMenuItem(MainMenu1_, kRecentMenuPosition,
                   MF_BYPOSITION | enable(states.overview && !recent_.Records().empty()));
  ::DrawMenuBar(window_);
  // WM_PAINT draws the hint according to startHintShown_, so a change needs a repaint with the
  // background erased.
  if (states.startHint != startHintShown_) {
    startHintShown_ = states.startHint;
    ::InvalidateRect(window_, nullptr, TRUE);
  }
  const int show = states.workPanel ? SW_SHOW : SW_HIDE;
  // The chart's visibility speaks for the memo's too, as the two are switched together.
  if ((::IsWindowVisible(Chart5sec_->Handle()) != FALSE) != states.workPanel) {
    ::ShowWindow(Chart5sec_->Handle(), show);
    ::ShowWindow(meAnalysis_, show);
  }
}

void TForm1::WMSysCommand(WPARAM command) {
  if (command == SysCmdAbout) mmAboutClick();
}

void TForm1::mmAboutClick() { AboutBox_->Show(); }

void TForm1::mmOpenClick() {
  FileDialog dialog{kOpenDialogTitle, kOpenDialogFilter, WideFromUtf8(shell::DataFolder(ProgramDir())), L"",
                    OFN_HIDEREADONLY | OFN_ENABLESIZING};
  const auto file = RunFileDialog(window_, dialog, false);
  if (!file) return;
  OpenResultFile(*file);
}

// The callers run this inside RunCommand, which turns a throw into a message; errorPlace_ is set
// first so that the message names this file.
void TForm1::OpenResultFile(const std::wstring& file) {
  errorPlace_ = file;
  // Normalised in the same way as the list in StepResultFile, where the two meet as text. It is
  // set before decoding, so stepping counts on from a file even if that file fails to open.
  openedFile_ = std::filesystem::path(file).lexically_normal();
  BusyCursor busy(busy_);
  DecodeMemo_ = analysis::DecodeResultFile(std::filesystem::path(file), options_.dataKey);
  // The whole analysis before the window is touched: a record that fails
  // leaves the window as it was.
  const char separator = text::RegionalDecimalSeparator();
  // The chart gets the same separator below, so both views follow one regional setting even if it
  // changes meanwhile.
  const analysis::AnalysisResult result = analysis::AnalyseRecord(DecodeMemo_, separator);

  HidePointerTip();
  RecordTag_ = result.recordTag;
  SubjectLine_ = result.subjectLine;
  const std::vector<std::string> report(result.report.begin(), result.report.end());
  // Kept for ReportBytes: while the memo is unedited, the file is written from these bytes and not
  // from the text converted back. EM_SETMODIFY below marks the memo as unedited.
  reportBytes_ = analysis::ReportFileBytes(report);
  // The edit control breaks lines at CR LF. None follows the last line, so reading the memo back
  // adds no empty line at the end.
  std::wstring memoText;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (i > 0) memoText += L"\r\n";
    memoText += WideFromCp1251(report[i]);
  }
  ::SendMessageW(meAnalysis_, WM_SETREDRAW, FALSE, 0);
  ::SetWindowTextW(meAnalysis_, memoText.c_str());
  ::SendMessageW(meAnalysis_, EM_SETMODIFY, FALSE, 0);
  ::SendMessageW(meAnalysis_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(meAnalysis_, nullptr, TRUE);

  Chart5sec_->SetData(result, separator);
  ApplyCaption(shell::CaptionAfterRecordApplied());

  // The state and the recent list change before ApplyStates, which reads both. The list is kept in
  // UTF-8, so the tag is converted from code page 1251.
  state_.RecordApplied();
  recent_.Opened(Utf8FromWide(openedFile_.wstring()), text::Cp1251ToUtf8(RecordTag_));
  ShowRecentRecords();
  ApplyStates();
}

// The whole menu is rebuilt because an entry's identifier stands for its index in recent_: Handle
// turns 303 back into index 2. A list changed without this call would open the wrong record.
void TForm1::ShowRecentRecords() {
  while (::GetMenuItemCount(recentMenu_) > 0) ::DeleteMenu(recentMenu_, 0, MF_BYPOSITION);
  const std::vector<shell::RecentRecord>& records = recent_.Records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    ::AppendMenuW(recentMenu_, MF_STRING, kIdRecentFirst + i,
                  WideFromUtf8(shell::RecentRecordCaption(i, records[i])).c_str());
  }
}

// The overview window is made at first use and then kept, with the folder, key and separator of
// that moment. Its callback has a RunCommand of its own, because it runs after this command has
// ended and its errors would otherwise go uncaught here.
void TForm1::mmOverviewClick() {
  if (overview_ == nullptr) {
    overview_ = std::make_unique<TOverviewForm>(
        instance_, window_,
        TOverviewForm::Options{DataFolderPath(), options_.dataKey, text::RegionalDecimalSeparator()},
        [this](const std::filesystem::path& file) {
          RunCommand([this, &file] { OpenResultFile(file.wstring()); });
        });
  }
  overview_->Show();
}

// Opens a neighbour of openedFile_, step being 1 or -1. comparable has one entry per file in the
// same order, so the index from StepThrough holds for files too. Without a target there is a beep
// and the open record stays.
void TForm1::StepResultFile(int step) {
  // Before the overview has been opened: its first order, by name.
  const std::vector<std::filesystem::path> files =
      overview_ != nullptr ? overview_->OrderedFiles() : shell::FilesInNameOrder(DataFolderPath());
  std::vector<std::string> comparable;
  comparable.reserve(files.size());
  for (const std::filesystem::path& file : files)
    comparable.push_back(Utf8FromWide(file.lexically_normal().wstring()));
  const shell::StepOutcome outcome =
      shell::StepThrough(comparable, Utf8FromWide(openedFile_.wstring()), step);
  if (!outcome.target) {
    ::MessageBeep(MB_OK);
    return;
  }
  const std::filesystem::path& next = files[*outcome.target];
  // The selection moves before the file is opened, so it also moves when opening throws. files is
  // a local copy, so next stays valid meanwhile.
  if (overview_ != nullptr) overview_->SelectFile(next);
  OpenResultFile(next.wstring());
}

std::string TForm1::ProgramDir() const { return Utf8FromWide(options_.programDir); }

std::filesystem::path TForm1::DataFolderPath() const {
  const std::string folder = shell::DataFolder(ProgramDir());
  // A path made from plain char would be read in the system's code page; char8_t says that the
  // bytes are UTF-8.
  return std::filesystem::path(std::u8string(folder.begin(), folder.end()));
}

// Runs while the caller is still filling in its FileDialog, so the throw for a missing folder
// comes before a dialog opens. errorPlace_ takes the proposed path, as no file has been chosen
// yet.
std::wstring TForm1::ProposedSavePath(std::string_view suffix) {
  const std::string proposed =
      shell::ProposedResultPath(ProgramDir(), text::Cp1251ToUtf8(RecordTag_), suffix);
  // No dialog in another folder: a missing Results folder is the file
  // that cannot be created.
  if (const auto report = shell::MissingFolderReport(proposed)) {
    errorPlace_ = WideFromUtf8(proposed);
    throw graphics::EFCreateError(*report);
  }
  return WideFromUtf8(proposed);
}

// An edited memo is read back line by line and encoded anew; an unedited one gives the bytes
// stored by OpenResultFile.
std::string TForm1::ReportBytes() const {
  if (::SendMessageW(meAnalysis_, EM_GETMODIFY, 0, 0) == 0) return reportBytes_;
  return analysis::ReportFileBytes(MemoLines(meAnalysis_));
}

void TForm1::mmSaveAnalysisClick() {
  FileDialog dialog{kAnalysisDialogTitle, kSaveDialogFilter, WideFromUtf8(shell::ResultsFolder(ProgramDir())),
                    ProposedSavePath(shell::kAnalysisNameSuffix), OFN_OVERWRITEPROMPT | OFN_ENABLESIZING};
  const auto chosen = RunFileDialog(window_, dialog, true);
  if (!chosen) return;
  // From here on a failure concerns the chosen file, so the message names it.
  errorPlace_ = *chosen;
  SaveFile(*chosen, ReportBytes());
}

// The GIF is made from the pixels on the screen, not by drawing the chart again, so anything lying
// over the chart would be saved with it. This is why the method hides and repaints before it
// captures.
void TForm1::btSaveClick() {
  // The snapshot shows the chart, not the pointer's tooltip.
  HidePointerTip();
  FileDialog dialog{kChartDialogTitle, kSaveDialogFilter, WideFromUtf8(shell::ResultsFolder(ProgramDir())),
                    ProposedSavePath(shell::kChartNameSuffix), OFN_OVERWRITEPROMPT | OFN_ENABLESIZING};
  const auto chosen = RunFileDialog(window_, dialog, true);
  if (!chosen) return;
  // While this is set, ShowPointerTip hides the tip instead of showing it. Mouse messages
  // dispatched by RepaintBeforeCapture could otherwise bring it back.
  snapshotRunning_ = true;
  // Nor the marker drawn larger under the pointer.
  HidePointerTip();
  // Clears the flag on each way out: the answer No, a throw or the normal end.
  struct Resume {
    bool& running;
    ~Resume() { running = false; }
  } resume{snapshotRunning_};
  RepaintBeforeCapture();

  const std::wstring path = WideFromUtf8(shell::WithGifExtension(Utf8FromWide(*chosen)));
  if (path != *chosen) {
    // The dialog asked about the name as typed; the longer one is asked about here.
    if (FileExists(path)) {
      const std::wstring question = L"Файл " + path + L" уже существует.\nЗаменить его?";
      // No is the preselected button, so a hasty Enter does not replace the file.
      if (::MessageBoxW(window_, question.c_str(), kChartDialogTitle,
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        return;
      }
      // The question lay over the window, so what it covered has to be painted once more.
      RepaintBeforeCapture();
    }
  }
  errorPlace_ = path;

  HWND chart = Chart5sec_->Handle();
  // The client rectangle starts at 0, 0, so its right and bottom are its size: a chart of 1023 x
  // 369 whose corner is at 120, 200 on the screen is read up to 1143, 569.
  POINT origin{0, 0};
  ::ClientToScreen(chart, &origin);
  RECT client{};
  ::GetClientRect(chart, &client);
  const std::unique_ptr<graphics::TBitmap> snapshot =
      CaptureScreenRect(origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
  const std::vector<std::uint8_t> bytes = SnapshotGifBytes(*snapshot);
  // The view points into bytes, which must therefore live until the write is done.
  SaveFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void TForm1::mmSaveProtocolClick() { PrintProtocolOn(kPdfPrinter); }

void TForm1::mmPrintClick() { PrintProtocolOn({}); }

// Serves both the PDF and the print command, which differ in the printer chosen at first. The
// lines come from the memo as it stands, the user's edits included, while the chart comes from the
// chart view's data.
void TForm1::PrintProtocolOn(const std::wstring& preferredPrinter) {
  HidePointerTip();
  ProtocolContent content;
  content.reportLines = MemoWideLines(meAnalysis_);
  content.recordFileName = openedFile_.filename().wstring();
  content.documentName = WideFromUtf8(shell::SafeFileName(text::Cp1251ToUtf8(RecordTag_))) + L" OC";
  PrintProtocol(window_, Chart5sec_->Chart(), content, preferredPrinter);
}

void TForm1::RepaintBeforeCapture() {
  // What the dialog covered is painted again before the screen is read:
  // first the messages waiting, then every window of ours at once.
  MSG message{};
  // Handlers run from in here, among them those for mouse moves over the chart, so the form's
  // state can change during the call. The messages pass without the dialog and shortcut handling
  // of Run.
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW has taken WM_QUIT out of the queue, so it is posted again for Run to see.
    // Without the break this loop would fetch it again and again.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The About box is a top-level window, which RDW_ALLCHILDREN on the form does not reach, and it
  // may have been covered by the dialog too.
  if (AboutBox_->Visible()) {
    ::RedrawWindow(AboutBox_->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  ::GdiFlush();
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

// Carries out a decision made elsewhere; change.point is read just for caPointLabel, so the other
// actions need not set it.
void TForm1::ApplyCaption(const shell::CaptionChange& change) {
  switch (change.action) {
    case shell::caKeep: break;
    case shell::caAxisTitle: Chart5sec_->SetBottomAxisCaption(std::string(shell::kBottomAxisCaption)); break;
    case shell::caPointLabel: Chart5sec_->SetBottomAxisCaption(Chart5sec_->PointLabel(change.point)); break;
  }
}

void TForm1::Chart5secMouseMove(POINT position) {
  const bool inPlot = Chart5sec_->InPlotRectangle(position);
  // Outside the plot rectangle the chart is not asked; -1 then stands for no point, and
  // ShowPointerTip takes it as the order to hide.
  const int hit = inPlot ? Chart5sec_->HitTest(position) : -1;
  ApplyCaption(shell::CaptionAfterPointerMove(inPlot, hit));
  ShowPointerTip(position, hit);
}

void TForm1::ShowPointerTip(POINT position, int hit) {
  if (hit < 0 || snapshotRunning_) {
    HidePointerTip();
    return;
  }
  Chart5sec_->SetHighlight(hit);
  // Kept in a variable because lpszText points into it while the message is handled.
  std::wstring label = WideFromUtf8(Chart5sec_->PointLabel(hit));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = Chart5sec_->Handle();
  tool.lpszText = label.data();
  ::SendMessageW(pointerTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  // TTM_TRACKPOSITION expects screen coordinates. The offset puts the tip below and to the right
  // of the pointer, at 144 DPI by 27 and 18 pixels.
  POINT screen = position;
  ::ClientToScreen(Chart5sec_->Handle(), &screen);
  ::SendMessageW(pointerTip_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x + Scaled(12), screen.y + Scaled(18)));
  ::SendMessageW(pointerTip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

// Takes back both signs of the pointer, the highlighted point and the tip. The tool needs just the
// handle here, since that and the identifier 0 are what the tooltip finds it by.
void TForm1::HidePointerTip() {
  Chart5sec_->SetHighlight(-1);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = Chart5sec_->Handle();
  ::SendMessageW(pointerTip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

// Failures of commands end here, because an exception must not travel out through the window
// procedure. errorPlace_ is cleared first, so a message cannot name the file of an earlier
// command. EAbort is caught ahead of the general handlers, which would show a message for it.
void TForm1::RunCommand(const std::function<void()>& command) {
  errorPlace_.clear();
  try {
    command();
  } catch (const graphics::EAbort&) {
    // A cancel says nothing.
  } catch (const std::exception& error) {
    const analysis::ShownError shown = analysis::ShowError(error);
    ShowError(shown.message, shown.cause);
  } catch (...) {
    ShowError(std::string(shell::kUnknownErrorMessage), {});
  }
}

void TForm1::ShowError(const std::string& message, const std::string& cause) const {
  const shell::ErrorMessage report = shell::ErrorMessageFor(message, Utf8FromWide(errorPlace_), cause);
  std::string text = report.text;
  // The place goes below the text after an empty line, and is left out when there is none.
  if (!report.place.empty()) text += "\n\n" + report.place;
  ::MessageBoxW(window_, WideFromUtf8(text).c_str(), kApplicationTitle, MB_OK | MB_ICONERROR);
}

// Handle works with window_, and messages reach it before CreateWindowExW has returned, so both
// the handle and the object are stored at WM_NCCREATE. WM_NCDESTROY removes the object from the
// window, and later messages get the default handling.
LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || message == WM_NCDESTROY) {
    if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT TForm1::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The commands check state_ again here, because a shortcut key need not have a menu item
      // that shows it as disabled.
      switch (LOWORD(wParam)) {
        case kIdOpen:
          if (state_.States().data) RunCommand([this] { mmOpenClick(); });
          return 0;
        case kIdSaveAnalysis:
          if (state_.States().save) RunCommand([this] { mmSaveAnalysisClick(); });
          return 0;
        case kIdSaveChart:
          if (state_.States().save) RunCommand([this] { btSaveClick(); });
          return 0;
        case kIdSaveProtocol:
          if (state_.States().save) RunCommand([this] { mmSaveProtocolClick(); });
          return 0;
        case kIdPrint:
          if (state_.States().save) RunCommand([this] { mmPrintClick(); });
          return 0;
        case kIdOverview:
          if (state_.States().overview) RunCommand([this] { mmOverviewClick(); });
          return 0;
        case kIdNextFile:
        case kIdPreviousFile:
          if (state_.States().overview)
            RunCommand([this, id = LOWORD(wParam)] { StepResultFile(id == kIdNextFile ? 1 : -1); });
          return 0;
        default: {
          // Identifier 303 gives index 2. A smaller one, such as the memo's 201 in its
          // notifications, wraps round to a huge number; the range test sends it on to the default
          // handling.
          const std::size_t recent = LOWORD(wParam) - static_cast<std::size_t>(kIdRecentFirst);
          if (LOWORD(wParam) >= kIdRecentFirst && recent < recent_.Records().size()) {
            if (state_.States().overview) {
              // Converted into a string of its own first, because OpenResultFile changes recent_
              // while it runs.
              const std::wstring file = WideFromUtf8(recent_.Records()[recent].path);
              RunCommand([this, &file] { OpenResultFile(file); });
            }
            return 0;
          }
          break;
        }
      }
      break;
    case WM_SYSCOMMAND:
      // The About item, then in every case the standard handling.
      WMSysCommand(wParam);
      break;
    case WM_SETCURSOR:
      // The default handling of a child window asks its parent first, and TRUE ends the matter
      // there, so the wait cursor also holds over the memo.
      if (busy_) {
        ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return TRUE;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = ::BeginPaint(window_, &paint);
      RECT client{};
      ::GetClientRect(window_, &client);
      // Bevel1: the thin line along the top of the client area.
      const shell::ScreenRect line = CurrentLayout().bevel;
      RECT bevel{Scaled(line.x), Scaled(line.y), Scaled(line.x + line.width), Scaled(line.y + line.height)};
      ::DrawEdge(dc, &bevel, EDGE_ETCHED, BF_TOP);
      if (startHintShown_) {
        const HGDIOBJ old = ::SelectObject(dc, hintFont_);
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
        // client.right is already in device pixels, so just the margins are scaled.
        RECT hint{Scaled(12), Scaled(12), client.right - Scaled(12), Scaled(40)};
        ::DrawTextW(dc, kStartHint, -1, &hint, DT_LEFT | DT_NOPREFIX | DT_SINGLELINE);
        ::SelectObject(dc, old);
      }
      ::EndPaint(window_, &paint);
      return 0;
    }
    // This can arrive before the chart and the memo exist, hence the null tests. A minimised
    // window has no useful client area to lay out.
    case WM_SIZE:
      // Maximised, the chart and the report share the larger client area.
      if (Chart5sec_ != nullptr && meAnalysis_ != nullptr && wParam != SIZE_MINIMIZED) PlaceWorkArea();
      break;
    case WM_DPICHANGED: {
      // dpi_ changes before SetWindowPos, which sends WM_SIZE at once and so places the controls
      // at the new scale. LayOut then renews the fonts, which WM_SIZE does not do.
      dpi_ = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      LayOut();
      return 0;
    }
    case WM_CLOSE:
      // FormClose: the decoded record goes with the window.
      DecodeMemo_.clear();
      ::DestroyWindow(window_);
      return 0;
    // DestroyWindow in WM_CLOSE leads here. The quit message ends the loop in Run, while the form
    // object lives on until its destructor.
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: break;
  }
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace telso::win
