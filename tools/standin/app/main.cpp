// tessaly-standin-ide.exe: a stand-in for the VB6 IDE that opens the projects and groups given on
// its command line and hosts the add-ins registered with the IDE.
//
//   tessaly-standin-ide.exe [/cmd] [--vba] [-e CODEPAGE] [PROJECT.vbp | GROUP.vbg | DOCUMENT]...
//
// /cmd starts as from the command line: only command-line-safe add-ins load (connect mode 3).
// --vba acts as Office's VBA editor instead, with the Office documents given (their macros'
// projects): its object model, the add-ins registered with it for this program's bitness.

#include <cstdio>
#include <string>

// The shell's header needs the Windows headers first.
// clang-format off
#include "com/win.h"
#include <shellapi.h>
// clang-format on

#include "com/unicode.h"
#include "tools/standin/app/main_window.h"

namespace {

using tessaly::standin::app::StartOptions;

// The options, or the message of a wrong command line.
bool ParseArguments(int count, wchar_t** arguments, StartOptions& options, std::wstring& error) {
  for (int i = 1; i < count; ++i) {
    const std::wstring arg = arguments[i];
    if (arg == L"/cmd" || arg == L"-cmd") {
      options.fromCommandLine = true;
    } else if (arg == L"--vba") {
      options.vba = true;
    } else if (arg == L"-e" || arg == L"--encoding") {
      if (i + 1 >= count) {
        error = arg + L" needs a code page";
        return false;
      }
      options.encoding = tessaly::com::Narrow(arguments[++i]);
    } else if (arg.rfind(L"--encoding=", 0) == 0) {
      options.encoding = tessaly::com::Narrow(arg.substr(11));
    } else if (!arg.empty() && arg[0] == L'-') {
      error = L"unknown option " + arg;
      return false;
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.vba && options.fromCommandLine) {
    error = L"the VBA editor has no command-line start (/cmd)";
    return false;
  }
  return true;
}

// OLE for the whole run: the tool windows' documents are OLE objects.
class OleLibrary {
 public:
  OleLibrary() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleLibrary() {
    if (ok_) {
      OleUninitialize();
    }
  }
  OleLibrary(const OleLibrary&) = delete;
  OleLibrary& operator=(const OleLibrary&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  StartOptions options;
  std::wstring error;
  const bool parsed = ParseArguments(count, arguments, options, error);
  LocalFree(arguments);
  if (!parsed) {
    std::fprintf(stderr, "tessaly-standin-ide: %s\n", tessaly::com::Narrow(error).c_str());
    MessageBoxW(nullptr, error.c_str(), L"Stand-in IDE", MB_OK | MB_ICONERROR);
    return 2;
  }
  const OleLibrary ole;
  if (!ole.Ok()) {
    return 1;
  }
  tessaly::standin::app::MainWindow::RegisterClasses(instance);
  tessaly::standin::app::MainWindow main(options);
  return main.Run();
}
