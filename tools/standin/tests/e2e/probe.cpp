// standin-probe.exe: reads the windows of another process back through window messages, for the
// end-to-end tests and the demo, which drive the stand-in IDE with real X11 input.
//
//   standin-probe wait TITLE [SECONDS]     waits until a visible top-level window has the title
//   standin-probe gone TITLE [SECONDS]     waits until no visible window has the title
//   standin-probe visible TITLE            prints 1 when such a window is visible, else 0
//   standin-probe point TITLE [CLASS [N]]  prints the screen centre "X Y" of the window or of the
//                                          N-th (from 0) descendant of that class
//   standin-probe leftmost TITLE CLASS N   the same for the descendants of that class taken from
//                                          left to right as they are placed
//   standin-probe tree TITLE               prints the first tree view in the window, one node a
//                                          line: two blanks a level, the text, a tab, the picture
//   standin-probe first-leaf TITLE         brings the first node below the top level that has no
//                                          children into view and prints its centre "X Y"
//   standin-probe rect TITLE               prints the window's rectangle "LEFT TOP RIGHT BOTTOM"
//   standin-probe count TITLE              prints the count of items of the window's list box
//   standin-probe node TITLE TEXT [N]      brings the first node with that text of the N-th tree
//                                          view into view and prints its centre "X Y"
//   standin-probe time-search TITLE        presses Enter in the window's search box (posted to
//                                          the host's message loop) and prints the milliseconds
//                                          until the tree view holds the result and the host is
//                                          idle again, a tab and the text searched
//   standin-probe focus                    prints the focused control of the foreground window:
//                                          its class, a tab, its selection "START END", a tab and
//                                          the selected text (UTF-8)
//   standin-probe close TITLE              posts WM_CLOSE to the window
//
// A tree view's items live in the other process: TVM_GETITEM and TVM_GETITEMRECT get memory
// there (VirtualAllocEx) and read it back (ReadProcessMemory).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The common controls need the Windows headers first.
// clang-format off
#include "com/win.h"
#include <commctrl.h>
// clang-format on

#include "com/unicode.h"
#include "search/tables.h"

namespace {

struct Found {
  std::wstring title;
  HWND window = nullptr;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  wchar_t text[512];
  if (IsWindowVisible(window) != FALSE && GetWindowTextW(window, text, 512) > 0 &&
      found->title == text) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

HWND TopLevel(const std::wstring& title) {
  Found found{title};
  EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

struct Descendants {
  std::wstring type;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
  auto* all = reinterpret_cast<Descendants*>(data);
  wchar_t name[128];
  GetClassNameW(window, name, 128);
  if (all->type == name) {
    all->windows.push_back(window);
  }
  return TRUE;
}

HWND Descendant(HWND parent, const std::wstring& type, std::size_t index,
                bool leftToRight = false) {
  Descendants all{type, {}};
  EnumChildWindows(parent, &CollectChild, reinterpret_cast<LPARAM>(&all));
  if (leftToRight) {
    std::stable_sort(all.windows.begin(), all.windows.end(), [](HWND a, HWND b) {
      RECT ra{};
      RECT rb{};
      GetWindowRect(a, &ra);
      GetWindowRect(b, &rb);
      return ra.left < rb.left;
    });
  }
  return index < all.windows.size() ? all.windows[index] : nullptr;
}

void PrintCentre(const RECT& rect) {
  std::printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// Memory in another process, freed when it goes.
class RemoteMemory {
 public:
  RemoteMemory(HWND window, std::size_t size) : size_(size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_ != nullptr) {
      address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
  }
  ~RemoteMemory() {
    if (address_ != nullptr) {
      VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    }
    if (process_ != nullptr) {
      CloseHandle(process_);
    }
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  bool Ok() const { return address_ != nullptr; }
  char* At(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
  bool Write(std::size_t offset, const void* data, std::size_t size) const {
    return WriteProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
  }
  bool Read(std::size_t offset, void* data, std::size_t size) const {
    return ReadProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
  }

 private:
  std::size_t size_;
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

struct Item {
  std::wstring text;
  int image = -1;
  int children = 0;
};

constexpr std::size_t kTextOffset = 256;
constexpr int kTextChars = 1024;

bool ReadItem(HWND tree, const RemoteMemory& memory, HTREEITEM handle, Item& item) {
  TVITEMW data{};
  data.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_CHILDREN | TVIF_HANDLE;
  data.hItem = handle;
  data.pszText = reinterpret_cast<wchar_t*>(memory.At(kTextOffset));
  data.cchTextMax = kTextChars;
  if (!memory.Write(0, &data, sizeof(data)) ||
      SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(memory.At(0))) == FALSE ||
      !memory.Read(0, &data, sizeof(data))) {
    return false;
  }
  std::vector<wchar_t> text(kTextChars, L'\0');
  memory.Read(kTextOffset, text.data(), text.size() * sizeof(wchar_t));
  text.back() = L'\0';
  item.text = text.data();
  item.image = data.iImage;
  item.children = data.cChildren;
  return true;
}

HTREEITEM Next(HWND tree, HTREEITEM item, WPARAM how) {
  return reinterpret_cast<HTREEITEM>(
      SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

std::string PictureKey(int image) {
  if (image >= 0 && static_cast<std::size_t>(image) < tessaly::search::kPictureKeys.size()) {
    return std::string(tessaly::search::kPictureKeys[static_cast<std::size_t>(image)]);
  }
  return "#" + std::to_string(image);
}

void PrintTree(HWND tree, const RemoteMemory& memory, HTREEITEM first, int depth) {
  for (HTREEITEM node = first; node != nullptr; node = Next(tree, node, TVGN_NEXT)) {
    Item item;
    if (!ReadItem(tree, memory, node, item)) {
      return;
    }
    std::printf("%s%s\t%s\n", std::string(static_cast<std::size_t>(depth) * 2, ' ').c_str(),
                tessaly::com::Narrow(item.text).c_str(), PictureKey(item.image).c_str());
    PrintTree(tree, memory, Next(tree, node, TVGN_CHILD), depth + 1);
  }
}

// The first node below the top level without children, in tree order.
HTREEITEM FirstLeaf(HWND tree, const RemoteMemory& memory, HTREEITEM first, int depth) {
  for (HTREEITEM node = first; node != nullptr; node = Next(tree, node, TVGN_NEXT)) {
    Item item;
    if (!ReadItem(tree, memory, node, item)) {
      return nullptr;
    }
    const HTREEITEM child = Next(tree, node, TVGN_CHILD);
    if (child == nullptr && item.children == 0 && depth > 0) {
      return node;
    }
    if (HTREEITEM leaf = FirstLeaf(tree, memory, child, depth + 1)) {
      return leaf;
    }
  }
  return nullptr;
}

// Brings the item into view and prints its centre on the screen.
bool PrintItemCentre(HWND tree, const RemoteMemory& memory, HTREEITEM item) {
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT rect{};
  // TVM_GETITEMRECT takes the item in the rectangle's first bytes: the handle itself is copied.
  std::memcpy(&rect, &item, sizeof(item));  // NOLINT(bugprone-sizeof-expression)
  memory.Write(0, &rect, sizeof(rect));
  if (SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(memory.At(0))) == FALSE) {
    return false;
  }
  memory.Read(0, &rect, sizeof(rect));
  MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  PrintCentre(rect);
  return true;
}

HTREEITEM NodeWithText(HWND tree, const RemoteMemory& memory, HTREEITEM first,
                       const std::wstring& text) {
  for (HTREEITEM node = first; node != nullptr; node = Next(tree, node, TVGN_NEXT)) {
    Item item;
    if (!ReadItem(tree, memory, node, item)) {
      return nullptr;
    }
    if (item.text == text) {
      return node;
    }
    if (HTREEITEM found = NodeWithText(tree, memory, Next(tree, node, TVGN_CHILD), text)) {
      return found;
    }
  }
  return nullptr;
}

int Fail(const char* message) {
  std::fprintf(stderr, "standin-probe: %s\n", message);
  return 1;
}

int WaitFor(const std::wstring& title, double seconds, bool present) {
  for (double waited = 0; waited <= seconds; waited += 0.1) {
    if ((TopLevel(title) != nullptr) == present) {
      return 0;
    }
    Sleep(100);
  }
  return Fail(present ? "no such window in time" : "the window is still there");
}

int Focus() {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr ||
      GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info) == FALSE ||
      info.hwndFocus == nullptr) {
    return Fail("no focused window");
  }
  wchar_t name[128];
  GetClassNameW(info.hwndFocus, name, 128);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(info.hwndFocus, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  const auto length =
      static_cast<std::size_t>(SendMessageW(info.hwndFocus, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  SendMessageW(info.hwndFocus, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  std::wstring selected;
  if (start <= end && end <= text.size()) {
    selected = text.substr(start, end - start);
  }
  std::printf("%s\t%lu %lu\t%s\n", tessaly::com::Narrow(name).c_str(), start, end,
              tessaly::com::Narrow(selected).c_str());
  return 0;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  if (count < 2) {
    return Fail("usage: standin-probe COMMAND [ARGUMENTS]");
  }
  const std::wstring command = arguments[1];
  if (command == L"focus") {
    return Focus();
  }
  if (count < 3) {
    return Fail("the window's title is missing");
  }
  const std::wstring title = arguments[2];
  if (command == L"wait" || command == L"gone") {
    return WaitFor(title, count > 3 ? _wtof(arguments[3]) : 20.0, command == L"wait");
  }
  if (command == L"visible") {
    std::printf("%d\n", TopLevel(title) != nullptr ? 1 : 0);
    return 0;
  }
  HWND window = TopLevel(title);
  if (window == nullptr) {
    return Fail("no visible window with that title");
  }
  if (command == L"close") {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == L"point" || command == L"leftmost") {
    if (count > 3) {
      window = Descendant(window, arguments[3], count > 4 ? _wtoi(arguments[4]) : 0,
                          command == L"leftmost");
      if (window == nullptr) {
        return Fail("no such control");
      }
    }
    RECT rect{};
    GetWindowRect(window, &rect);
    PrintCentre(rect);
    return 0;
  }
  if (command == L"rect") {
    RECT rect{};
    GetWindowRect(window, &rect);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
  }
  if (command == L"count") {
    HWND list = Descendant(window, L"ListBox", 0);
    if (list == nullptr) {
      return Fail("no list box in the window");
    }
    std::printf("%ld\n", static_cast<long>(SendMessageW(list, LB_GETCOUNT, 0, 0)));
    return 0;
  }
  if (command == L"time-search") {
    HWND box = Descendant(window, L"Edit", 0);
    HWND tree = Descendant(window, WC_TREEVIEWW, 0);
    if (box == nullptr || tree == nullptr) {
      return Fail("no search box or tree view in the window");
    }
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    LARGE_INTEGER end{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(box, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001U));
    // A sent message is answered only when the host's thread retrieves messages again, that is
    // once the search and the tree's filling are over.
    while (SendMessageW(tree, TVM_GETCOUNT, 0, 0) == 0) {
      Sleep(1);
    }
    QueryPerformanceCounter(&end);
    // The text of another process's control comes by WM_GETTEXT (GetWindowText gives its title).
    wchar_t text[256] = L"";
    SendMessageW(box, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    std::printf("%.1f\t%s\n",
                static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                    static_cast<double>(frequency.QuadPart),
                tessaly::com::Narrow(text).c_str());
    return 0;
  }
  const bool byText = command == L"node" && count > 3;
  HWND tree = Descendant(window, WC_TREEVIEWW, byText && count > 4 ? _wtoi(arguments[4]) : 0);
  if (tree == nullptr) {
    return Fail("no tree view in the window");
  }
  const RemoteMemory memory(tree, kTextOffset + kTextChars * sizeof(wchar_t));
  if (!memory.Ok()) {
    return Fail("no memory in the window's process");
  }
  const HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
  if (command == L"tree") {
    PrintTree(tree, memory, root, 0);
    return 0;
  }
  if (byText) {
    const HTREEITEM node = NodeWithText(tree, memory, root, arguments[3]);
    if (node == nullptr) {
      return Fail("no node with that text");
    }
    return PrintItemCentre(tree, memory, node) ? 0 : Fail("the node has no rectangle");
  }
  if (command == L"first-leaf") {
    const HTREEITEM leaf = FirstLeaf(tree, memory, root, 0);
    if (leaf == nullptr) {
      return Fail("the tree has no leaf below its top level");
    }
    return PrintItemCentre(tree, memory, leaf) ? 0 : Fail("the leaf has no rectangle");
  }
  return Fail("unknown command");
}
