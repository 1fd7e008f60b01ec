#include "addin/win32/tests/window_support.h"

#include <filesystem>

// clang-format off
#include "com/win.h"
#include <commctrl.h>
// clang-format on

#include "com/unicode.h"
#include "finder/udui.h"
#include "finder/win32/control_ids.h"
#include "finder/win32/tests/tree_outlines.h"
#include "host/files/loader.h"
#include "host/memory/settings_store.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/recording_platform.h"

namespace tessaly::addin::win32::testing {

namespace {

HTREEITEM FindIn(HWND tree, HTREEITEM item, const std::wstring& text) {
  for (; item != nullptr; item = TreeView_GetNextSibling(tree, item)) {
    wchar_t buffer[1024] = {};
    TVITEMW query{};
    query.mask = TVIF_TEXT | TVIF_HANDLE;
    query.hItem = item;
    query.pszText = buffer;
    query.cchTextMax = 1024;
    TreeView_GetItem(tree, &query);
    if (text == query.pszText) {
      return item;
    }
    if (HTREEITEM found = FindIn(tree, TreeView_GetChild(tree, item), text)) {
      return found;
    }
  }
  return nullptr;
}

void PostAndPump(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                 IOleInPlaceActiveObject* active) {
  PostMessageW(window, message, wParam, lParam);
  PumpMessages(active);
}

}  // namespace

BOOL CALLBACK FindViewIn(HWND window, LPARAM found);

std::shared_ptr<host::memory::MemoryVbe> SampleIde() {
  auto vbe = host::memory::IdeBuilder().AddIn("Tessaly.Connect").Build();
  host::files::ProjectLoader loader(vbe->Model(), {});
  loader.Load(std::filesystem::path(TESSALY_EXAMPLES_DIR) / "Sample.vbg");
  return vbe;
}

std::string ModelOutline(const search::ResultTree& tree, const finder::ImageList& images) {
  return finder::win32::testing::ResultTreeOutline(tree, images);
}

std::string TreeViewOutline(HWND tree) {
  return finder::win32::testing::TreeWindowOutline(tree);
}

std::string PortableSearchOutline(const std::string& text) {
  finder::udUI document(std::make_shared<host::memory::MemorySettingsStore>(),
                        std::make_shared<host::memory::RecordingPlatform>());
  document.SetVBInstance(SampleIde());
  document.Combo1().SetText(text);
  document.cmdSearch().Click();
  return ModelOutline(document.TreeView1().Nodes(), document.ImageList1());
}

HTREEITEM FindTreeItem(HWND tree, const std::wstring& text) {
  return FindIn(tree, TreeView_GetRoot(tree), text);
}

void PumpMessages(IOleInPlaceActiveObject* active) {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    if (active != nullptr && message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST &&
        active->TranslateAccelerator(&message) == S_OK) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void PressKey(UINT key, IOleInPlaceActiveObject* active, bool shift) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  const BYTE before = state[VK_SHIFT];
  state[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(state);
  const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  HWND focus = GetFocus();
  PostAndPump(focus, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16), active);
  PostAndPump(GetFocus(), WM_KEYUP, key,
              1 | (static_cast<LPARAM>(scan) << 16) | static_cast<LPARAM>(3U << 30), active);
  state[VK_SHIFT] = before;
  SetKeyboardState(state);
}

void TypeText(const std::wstring& text, IOleInPlaceActiveObject* active) {
  // The window that has the focus when typing starts gets every character: under load, a late
  // focus event from the display can move Wine's focus between two characters.
  HWND target = GetFocus();
  for (const wchar_t c : text) {
    PostAndPump(target, WM_CHAR, c, 1, active);
  }
}

void ClickTreeItem(HWND tree, HTREEITEM item, IOleInPlaceActiveObject* active) {
  RECT label{};
  TreeView_GetItemRect(tree, item, &label, TRUE);
  const LPARAM at = MAKELPARAM((label.left + label.right) / 2, (label.top + label.bottom) / 2);
  // The button-up waits in the queue for the tree's own mouse tracking after the button-down.
  PostMessageW(tree, WM_LBUTTONUP, 0, at);
  SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PumpMessages(active);
}

BOOL CALLBACK FindViewIn(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (std::wstring(name) == finder::win32::kViewClassName) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindView(HWND ancestor) {
  HWND found = nullptr;
  EnumChildWindows(ancestor, &FindViewIn, reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND Control(HWND view, int id) {
  return GetDlgItem(view, id);
}

}  // namespace tessaly::addin::win32::testing
