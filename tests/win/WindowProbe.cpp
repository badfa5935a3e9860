// A small Windows tool for the end-to-end test of the window: it reads what
// assistive tools read, from another process, through window messages.
//
//   window-probe text TITLE CLASS     the text of TITLE's child of CLASS (UTF-8)
//   window-probe message TITLE       the text of the message box TITLE (UTF-8)
//   window-probe wait-text TITLE CLASS TEXT SECONDS
//                                     until that text is TEXT; exit 1 at the deadline
//   window-probe wait-visible TITLE CLASS SECONDS
//                                     until that child is visible; prints the time (ms since 1970)
//   window-probe add-file-printer NAME PPD
//                                     a PostScript printer on the port FILE: (wine's
//                                     driver, with the paper sizes of the PPD file)
//   window-probe hidden FILE          exit 0 when FILE is hidden or temporary, 1 when not, 2 when missing
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <winspool.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string text(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr,
                        nullptr);
  return text;
}

HWND Child(const wchar_t* title, const wchar_t* className) {
  HWND top = ::FindWindowW(nullptr, title);
  return top == nullptr ? nullptr : ::FindWindowExW(top, nullptr, className, nullptr);
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, 2000, &copied);
  text.resize(copied);
  return text;
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Texts go out as they are, without CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"text" && argc == 4) {
    HWND child = Child(argv[2], argv[3]);
    if (child == nullptr) return 2;
    const std::string text = Utf8(TextOf(child));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  if (command == L"message" && argc == 3) {
    constexpr int kMessageTextId = 0xFFFF;  // the text of a message box
    HWND box = ::FindWindowW(nullptr, argv[2]);
    HWND text = box == nullptr ? nullptr : ::GetDlgItem(box, kMessageTextId);
    if (text == nullptr) return 2;
    const std::string message = Utf8(TextOf(text));
    std::fwrite(message.data(), 1, message.size(), stdout);
    return 0;
  }
  if (command == L"wait-text" && argc == 6) {
    const long long end = NowMs() + static_cast<long long>(_wtof(argv[5]) * 1000);
    std::wstring last;
    while (NowMs() < end) {
      if (HWND child = Child(argv[2], argv[3])) {
        last = TextOf(child);
        if (last == argv[4]) return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string text = Utf8(last);
    std::fprintf(stderr, "text is \"%s\"\n", text.c_str());
    return 1;
  }
  if (command == L"wait-visible" && argc == 5) {
    const long long end = NowMs() + static_cast<long long>(_wtof(argv[4]) * 1000);
    while (NowMs() < end) {
      HWND child = Child(argv[2], argv[3]);
      if (child != nullptr && ::IsWindowVisible(child)) {
        std::printf("%lld\n", NowMs());
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return 1;
  }
  if (command == L"add-file-printer" && argc == 4) {
    wchar_t driver[] = L"TELSO test PostScript";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = driver;
    wchar_t environment[] = L"Windows x64";
    info.pEnvironment = environment;
    wchar_t file[] = L"wineps.drv";
    info.pDriverPath = file;
    info.pDataFile = argv[3];
    info.pConfigFile = file;
    if (!::AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&info), APD_COPY_NEW_FILES) &&
        ::GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
      std::fprintf(stderr, "AddPrinterDriver: error %lu\n", ::GetLastError());
    }
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = argv[2];
    wchar_t port[] = L"FILE:";
    printer.pPortName = port;
    printer.pDriverName = driver;
    wchar_t processor[] = L"WinPrint";
    printer.pPrintProcessor = processor;
    wchar_t datatype[] = L"RAW";
    printer.pDatatype = datatype;
    printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE handle = ::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    if (handle == nullptr) {
      std::fprintf(stderr, "AddPrinter: error %lu\n", ::GetLastError());
      return 1;
    }
    ::ClosePrinter(handle);
    ::SetDefaultPrinterW(argv[2]);
    return 0;
  }
  if (command == L"hidden" && argc == 3) {
    const DWORD attributes = ::GetFileAttributesW(argv[2]);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 2;
    return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY)) != 0 ? 0 : 1;
  }
  std::fputs("usage: window-probe text|wait-text|wait-visible|hidden ...\n", stderr);
  return 64;
}
