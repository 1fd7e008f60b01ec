// Shows the finder window as a user sees it after a search over the sample group, hosted by
// ATL's container, for scripts/screenshot.sh to photograph: prints "ready <left> <top> <width>
// <height>" (the window's place on the screen) once it is drawn, then keeps the window up for
// the seconds given (default 10).

#include <cstdio>
#include <cstdlib>

// clang-format off
#include "com/win.h"
#include <commctrl.h>
// clang-format on

#include "addin/win32/tessaly_h.h"
#include "addin/win32/tests/support.h"
#include "addin/win32/tests/window_support.h"
#include "finder/win32/control_ids.h"
#include "tools/standin/standin.h"

using namespace tessaly;                         // NOLINT(google-build-using-namespace)
using namespace tessaly::addin::win32::testing;  // NOLINT(google-build-using-namespace)
using namespace tessaly::finder::win32;          // NOLINT(google-build-using-namespace)

namespace {

const wchar_t* const kAppKey = L"Software\\VB and VBA Program Settings\\Tessaly";

template <class Function>
Function Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int Show(int seconds) {
  HMODULE atl = LoadLibraryW(L"atl.dll");
  auto init = Entry<BOOL(WINAPI*)()>(atl, "AtlAxWinInit");
  auto create =
      Entry<HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**)>(atl, "AtlAxCreateControl");
  auto getControl = Entry<HRESULT(WINAPI*)(HWND, IUnknown**)>(atl, "AtlAxGetControl");
  if (init == nullptr || create == nullptr || getControl == nullptr || init() == FALSE) {
    std::fprintf(stderr, "ATL's container is missing\n");
    return 1;
  }
  com::UniqueHwnd host(CreateWindowExW(0, L"STATIC", L"Orvik Code Finder",
                                       WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 40, 40,
                                       460, 420, nullptr, nullptr, nullptr, nullptr));
  com::ComPtr<IUnknown> container;
  com::ComPtr<IUnknown> control;
  if (FAILED(create(L"Tessaly.udUI", host.Get(), nullptr, &container)) ||
      FAILED(getControl(host.Get(), &control))) {
    std::fprintf(stderr, "the finder cannot be hosted\n");
    return 1;
  }
  com::ComPtr<_udUI> document;
  control.As(&document);
  auto ide = SampleIde();
  com::ComPtr<IDispatch> vbe = standin::MakeVbe(ide);
  document->putref_VBInstance(vbe.Get());
  PumpMessages();

  HWND view = FindView(host.Get());
  HWND tree = Control(view, kIdTreeView1);
  SendMessageW(Control(view, kIdShowProcedures), BM_CLICK, 0, 0);
  SetFocus(Control(view, kIdCombo1));
  TypeText(L"Balance", nullptr);
  SendMessageW(Control(view, kIdSearch), BM_CLICK, 0, 0);
  PumpMessages();
  // The first project opened all the way down, with a hit selected.
  HTREEITEM project = FindTreeItem(tree, L"Ledger");
  TreeView_SelectItem(tree, project);
  SendMessageW(Control(view, kIdExpand), BM_CLICK, 0, 0);
  PumpMessages();
  TreeView_SelectItem(tree, FindTreeItem(tree, L"Private Sub ShowBalance()"));
  TreeView_EnsureVisible(tree, TreeView_GetRoot(tree));
  PumpMessages();

  RECT place{};
  GetWindowRect(host.Get(), &place);
  std::printf("ready %ld %ld %ld %ld\n", place.left, place.top, place.right - place.left,
              place.bottom - place.top);
  std::fflush(stdout);
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  while (GetTickCount64() < end) {
    PumpMessages();
    Sleep(50);
  }
  host.Reset();
  PumpMessages();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  com::ComApartment apartment;
  LoadedServer server;
  if (FAILED(server.Register())) {
    std::fprintf(stderr, "Tessaly.dll does not register\n");
    return 1;
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey);
  const int result = Show(seconds);
  RegDeleteTreeW(HKEY_CURRENT_USER, kAppKey);
  server.Unregister();
  return result;
}
