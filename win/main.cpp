// TELSO.OC.An on Windows: the analyser of the counting test "Оперативный счет".
#include "core/analysis/Settings.h"
#include "core/gif/ColourReduction.h"
#include "core/text/ErrorText.h"
#include "win/TForm1.h"
#include "win/WinText.h"

#include <commctrl.h>
#include <shellapi.h>

#include <exception>
#include <filesystem>
#include <string>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  using namespace telso;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  win::TForm1::Options options;
  options.programDir = win::ProgramFolder();
  try {
    options.dataKey = analysis::LoadDataKey(std::filesystem::path(options.programDir));
  } catch (const std::exception& error) {
    // Without a valid key no result file can be read: say why and stop.
    const std::string text = text::VisibleText(text::ErrorReportText(error.what()));
    ::MessageBoxW(nullptr, win::WideFromUtf8(text).c_str(), win::kApplicationTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
  // A result file handed over by "Open with": the first argument.
  int argumentCount = 0;
  if (wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &argumentCount)) {
    if (argumentCount > 1) options.openFile = arguments[1];
    ::LocalFree(arguments);
  }

  gif::SetNotImplementedNotice([] {
    ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
    ::MessageBoxW(::GetActiveWindow(), L"Функция не реализована", win::kApplicationTitle,
                  MB_OK | MB_ICONINFORMATION);
  });

  win::TForm1 form1(instance, std::move(options));
  // Shown maximised as designed, unless the starter asks for a minimised window.
  const bool minimised =
      showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINNOACTIVE;
  form1.Show(minimised ? showCommand : SW_SHOWMAXIMIZED);
  return form1.Run();
}
