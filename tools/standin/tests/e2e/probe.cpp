// standin-probe.exe: reads the windows of another process back through window messages, for the
// end-to-end tests and the demo, which drive the stand-in IDE with real X11 input.
//
//   standin-probe wait TITLE [SECONDS]     waits until a visible top-level window has the title
//                                          and its thread answers messages again
//   standin-probe gone TITLE [SECONDS]     waits until no visible window has the title
//   standin-probe until SECONDS [--is TEXT | --has TEXT | --not] COMMAND [ARGUMENTS]
//                                          runs the command every 100 ms until it succeeds (and
//                                          prints exactly TEXT, or something holding TEXT), or
//                                          with --not until it fails; prints its last output
//   standin-probe visible TITLE            prints 1 when such a window is visible, else 0
//   standin-probe idle TITLE               succeeds once the window's thread answers a message
//   standin-probe foreground               prints the title of the foreground window
//   standin-probe class CLASS              prints the title of a visible top-level window of the
//                                          class (#32768 is an open menu); fails when there is none
//   standin-probe point TITLE [CLASS [N]]  prints the screen centre "X Y" of the window or of the
//                                          N-th (from 0) descendant of that class
//   standin-probe leftmost TITLE CLASS N   the same for the descendants of that class taken from
//                                          left to right as they are placed
//   standin-probe text TITLE CLASS [N]     prints the text of that descendant
//   standin-probe checked TITLE CLASS [N]  prints the check state of that button: 0, 1 or 2
//   standin-probe tree TITLE               prints the first tree view in the window, one node a
//                                          line: two blanks a level, the text, a tab, the picture
//   standin-probe summary TITLE            prints the text of the first tree view's first node
//                                          (a search's summary line); fails while it is empty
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
//   standin-probe selection                prints the focused control's class, a tab and its
//                                          selected text
//   standin-probe caret-point              prints a screen point "X Y" on the character at the
//                                          start of the focused edit control's selection
//   standin-probe clipboard                prints the clipboard's text (UTF-8, lines ending in LF);
//                                          fails when it holds none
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

using tessaly::com::Narrow;

// What a command ends with: its status, and what it prints (its output, or why it failed).
struct Outcome {
  int status = 0;
  std::string text;
};

Outcome Ok(std::string output = {}) {
  return {0, std::move(output)};
}
Outcome Failed(std::string message) {
  return {1, std::move(message)};
}

std::string Quoted(const std::wstring& text) {
  return "\"" + Narrow(text) + "\"";
}

std::wstring TitleOf(HWND window) {
  wchar_t text[512] = L"";
  GetWindowTextW(window, text, 512);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[128] = L"";
  GetClassNameW(window, name, 128);
  return name;
}

// The first visible top-level window whose title (or class) is the one looked for.
struct Found {
  std::wstring looked;
  bool byClass = false;
  HWND window = nullptr;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  if (IsWindowVisible(window) != FALSE &&
      found->looked == (found->byClass ? ClassOf(window) : TitleOf(window))) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

HWND TopLevel(const std::wstring& looked, bool byClass = false) {
  if (looked.empty()) {
    return nullptr;
  }
  Found found{looked, byClass};
  EnumWindows(&FindTopLevel, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

struct Descendants {
  std::wstring type;
  std::vector<HWND> windows;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM data) {
  auto* all = reinterpret_cast<Descendants*>(data);
  if (all->type == ClassOf(window)) {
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

std::string Centre(const RECT& rect) {
  return std::to_string((rect.left + rect.right) / 2) + " " +
         std::to_string((rect.top + rect.bottom) / 2) + "\n";
}

// The text of another process's control comes by WM_GETTEXT (GetWindowText gives its title).
std::wstring ControlText(HWND control) {
  const auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  const auto copied = static_cast<std::size_t>(
      SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(copied, length));
  return text;
}

// Memory in another process, freed when it goes.
class RemoteMemory {
 public:
  RemoteMemory(HWND window, std::size_t size) {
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

void WriteTree(HWND tree, const RemoteMemory& memory, HTREEITEM first, int depth,
               std::string& out) {
  for (HTREEITEM node = first; node != nullptr; node = Next(tree, node, TVGN_NEXT)) {
    Item item;
    if (!ReadItem(tree, memory, node, item)) {
      return;
    }
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + Narrow(item.text) + "\t" +
           PictureKey(item.image) + "\n";
    WriteTree(tree, memory, Next(tree, node, TVGN_CHILD), depth + 1, out);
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

// Brings the item into view; its centre on the screen.
Outcome ItemCentre(HWND tree, const RemoteMemory& memory, HTREEITEM item) {
  SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT rect{};
  // TVM_GETITEMRECT takes the item in the rectangle's first bytes: the handle itself is copied.
  std::memcpy(&rect, &item, sizeof(item));  // NOLINT(bugprone-sizeof-expression)
  memory.Write(0, &rect, sizeof(rect));
  if (SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(memory.At(0))) == FALSE) {
    return Failed("the node has no rectangle");
  }
  memory.Read(0, &rect, sizeof(rect));
  MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return Ok(Centre(rect));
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

using Arguments = std::vector<std::wstring>;

std::size_t IndexArgument(const Arguments& args, std::size_t at) {
  return args.size() > at ? static_cast<std::size_t>(std::max(_wtoi(args[at].c_str()), 0)) : 0;
}

// Whether the window's thread takes messages: a sent message is answered only when the thread
// retrieves messages, that is once it is past what it was doing.
bool Answers(HWND window, DWORD milliseconds) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, milliseconds, &result) != 0;
}

Outcome WaitFor(const std::wstring& title, double seconds, bool present) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    HWND window = TopLevel(title);
    if (present && window != nullptr) {
      const ULONGLONG now = GetTickCount64();
      const auto left = static_cast<DWORD>(deadline > now ? deadline - now : 0);
      if (Answers(window, std::max<DWORD>(left, 1))) {
        return Ok();
      }
      return Failed("the window " + Quoted(title) + " answers no message in time");
    }
    if (!present && window == nullptr) {
      return Ok();
    }
    if (GetTickCount64() >= deadline) {
      return Failed(present ? "no window " + Quoted(title) + " in time"
                            : "the window " + Quoted(title) + " is still there");
    }
    Sleep(100);
  }
}

// The focused control of the foreground window.
HWND FocusedControl() {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr ||
      GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info) == FALSE) {
    return nullptr;
  }
  return info.hwndFocus;
}

// The focused control and its selection, in UTF-16 units.
struct FocusedSelection {
  HWND control = nullptr;
  DWORD start = 0;
  DWORD end = 0;
};

FocusedSelection SelectionOfFocus() {
  FocusedSelection focused{FocusedControl()};
  if (focused.control != nullptr) {
    SendMessageW(focused.control, EM_GETSEL, reinterpret_cast<WPARAM>(&focused.start),
                 reinterpret_cast<LPARAM>(&focused.end));
  }
  return focused;
}

Outcome Focus(bool withRange) {
  const auto [focus, start, end] = SelectionOfFocus();
  if (focus == nullptr) {
    return Failed("no focused window");
  }
  const std::wstring text = ControlText(focus);
  std::wstring selected;
  if (start <= end && end <= text.size()) {
    selected = text.substr(start, end - start);
  }
  std::string out = Narrow(ClassOf(focus)) + "\t";
  if (withRange) {
    out += std::to_string(start) + " " + std::to_string(end) + "\t";
  }
  return Ok(out + Narrow(selected) + "\n");
}

Outcome CaretPoint() {
  const FocusedSelection focused = SelectionOfFocus();
  if (focused.control == nullptr) {
    return Failed("no focused window");
  }
  const auto corner =
      static_cast<DWORD>(SendMessageW(focused.control, EM_POSFROMCHAR, focused.start, 0));
  // A little inside the character cell, whose top-left corner the edit control gives.
  POINT at{static_cast<short>(LOWORD(corner)) + 3, static_cast<short>(HIWORD(corner)) + 6};
  ClientToScreen(focused.control, &at);
  return Ok(std::to_string(at.x) + " " + std::to_string(at.y) + "\n");
}

Outcome Clipboard() {
  if (OpenClipboard(nullptr) == FALSE) {
    return Failed("the clipboard cannot be opened");
  }
  std::wstring text;
  bool found = false;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = units;
      found = true;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  if (!found) {
    return Failed("no text on the clipboard");
  }
  std::erase(text, L'\r');
  return Ok(Narrow(text));
}

Outcome TimeSearch(HWND window) {
  HWND box = Descendant(window, L"Edit", 0);
  HWND tree = Descendant(window, WC_TREEVIEWW, 0);
  if (box == nullptr || tree == nullptr) {
    return Failed("no search box or tree view in the window");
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
  char milliseconds[32];
  std::snprintf(milliseconds, sizeof milliseconds, "%.1f",
                static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                    static_cast<double>(frequency.QuadPart));
  return Ok(std::string(milliseconds) + "\t" + Narrow(ControlText(box)) + "\n");
}

// The commands that read the first (or N-th) tree view of a window.
Outcome TreeCommand(const std::wstring& command, HWND window, const Arguments& args) {
  const bool byText = command == L"node";
  if (byText && args.size() < 3) {
    return Failed("node needs the text of the node");
  }
  HWND tree = Descendant(window, WC_TREEVIEWW, byText ? IndexArgument(args, 3) : 0);
  if (tree == nullptr) {
    return Failed("no tree view in the window");
  }
  const RemoteMemory memory(tree, kTextOffset + kTextChars * sizeof(wchar_t));
  if (!memory.Ok()) {
    return Failed("no memory in the window's process");
  }
  const HTREEITEM root = Next(tree, nullptr, TVGN_ROOT);
  if (command == L"tree") {
    std::string out;
    WriteTree(tree, memory, root, 0, out);
    return Ok(out);
  }
  if (command == L"summary") {
    Item item;
    if (root == nullptr || !ReadItem(tree, memory, root, item)) {
      return Failed("the tree is empty");
    }
    return Ok(Narrow(item.text) + "\n");
  }
  if (byText) {
    const HTREEITEM node = NodeWithText(tree, memory, root, args[2]);
    if (node == nullptr) {
      return Failed("no node " + Quoted(args[2]));
    }
    return ItemCentre(tree, memory, node);
  }
  const HTREEITEM leaf = FirstLeaf(tree, memory, root, 0);
  if (leaf == nullptr) {
    return Failed("the tree has no leaf below its top level");
  }
  return ItemCentre(tree, memory, leaf);
}

// The commands about one window, found by its title (args[1]).
Outcome WindowCommand(const std::wstring& command, const Arguments& args) {
  if (args.size() < 2) {
    return Failed("the window's title is missing");
  }
  const std::wstring& title = args[1];
  if (command == L"wait" || command == L"gone") {
    return WaitFor(title, args.size() > 2 ? _wtof(args[2].c_str()) : 20.0, command == L"wait");
  }
  if (command == L"visible") {
    return Ok(TopLevel(title) != nullptr ? "1\n" : "0\n");
  }
  HWND window = TopLevel(title);
  if (window == nullptr) {
    return Failed("no visible window " + Quoted(title));
  }
  if (command == L"idle") {
    return Answers(window, 1000) ? Ok() : Failed("the window " + Quoted(title) + " is busy");
  }
  if (command == L"close") {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return Ok();
  }
  if (command == L"point" || command == L"leftmost" || command == L"text" ||
      command == L"checked") {
    if (args.size() > 2) {
      window = Descendant(window, args[2], IndexArgument(args, 3), command == L"leftmost");
      if (window == nullptr) {
        return Failed("no control " + Narrow(args[2]) + " " +
                      std::to_string(IndexArgument(args, 3)) + " in " + Quoted(title));
      }
    } else if (command != L"point") {
      return Failed(Narrow(command) + " needs the control's class");
    }
    if (command == L"text") {
      return Ok(Narrow(ControlText(window)) + "\n");
    }
    if (command == L"checked") {
      return Ok(std::to_string(SendMessageW(window, BM_GETCHECK, 0, 0)) + "\n");
    }
    RECT rect{};
    GetWindowRect(window, &rect);
    return Ok(Centre(rect));
  }
  if (command == L"rect") {
    RECT rect{};
    GetWindowRect(window, &rect);
    return Ok(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
              std::to_string(rect.right) + " " + std::to_string(rect.bottom) + "\n");
  }
  if (command == L"count") {
    HWND list = Descendant(window, L"ListBox", 0);
    if (list == nullptr) {
      return Failed("no list box in the window");
    }
    return Ok(std::to_string(SendMessageW(list, LB_GETCOUNT, 0, 0)) + "\n");
  }
  if (command == L"time-search") {
    return TimeSearch(window);
  }
  if (command == L"tree" || command == L"summary" || command == L"node" ||
      command == L"first-leaf") {
    return TreeCommand(command, window, args);
  }
  return Failed("unknown command " + Narrow(command));
}

Outcome Run(const Arguments& args);

// until SECONDS [--is TEXT | --has TEXT | --not] COMMAND [ARGUMENTS]
Outcome Until(const Arguments& args) {
  if (args.size() < 3) {
    return Failed("usage: standin-probe until SECONDS [--is TEXT | --has TEXT | --not] COMMAND");
  }
  const double seconds = _wtof(args[1].c_str());
  std::size_t at = 2;
  std::wstring mode;
  std::string expected;
  if (args[at] == L"--is" || args[at] == L"--has" || args[at] == L"--not") {
    mode = args[at++];
    if (mode != L"--not") {
      if (at >= args.size()) {
        return Failed(Narrow(mode) + " needs a text");
      }
      expected = Narrow(args[at++]);
    }
  }
  if (at >= args.size()) {
    return Failed("until needs a command");
  }
  const Arguments command(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    const Outcome last = Run(command);
    std::string shown = last.text;
    if (!shown.empty() && shown.back() == '\n') {
      shown.pop_back();
    }
    const bool met = mode == L"--not"   ? last.status != 0
                     : last.status != 0 ? false
                     : mode == L"--is"  ? shown == expected
                     : mode == L"--has" ? shown.find(expected) != std::string::npos
                                        : true;
    if (met) {
      return mode == L"--not" ? Ok() : last;
    }
    if (GetTickCount64() >= deadline) {
      std::string what;
      for (const std::wstring& word : command) {
        what += (what.empty() ? "" : " ") + Narrow(word);
      }
      return Failed("not within " + Narrow(args[1]) + " s: " + what +
                    (last.status != 0 ? " (" + last.text + ")" : " printed \"" + shown + "\""));
    }
    Sleep(100);
  }
}

Outcome Run(const Arguments& args) {
  if (args.empty()) {
    return Failed("usage: standin-probe COMMAND [ARGUMENTS]");
  }
  const std::wstring& command = args[0];
  if (command == L"until") {
    return Until(args);
  }
  if (command == L"focus" || command == L"selection") {
    return Focus(command == L"focus");
  }
  if (command == L"caret-point") {
    return CaretPoint();
  }
  if (command == L"clipboard") {
    return Clipboard();
  }
  if (command == L"foreground") {
    HWND foreground = GetForegroundWindow();
    return foreground != nullptr ? Ok(Narrow(TitleOf(foreground)) + "\n")
                                 : Failed("no foreground window");
  }
  if (command == L"class") {
    if (args.size() < 2) {
      return Failed("class needs a window class");
    }
    HWND window = TopLevel(args[1], true);
    return window != nullptr ? Ok(Narrow(TitleOf(window)) + "\n")
                             : Failed("no visible window of the class " + Narrow(args[1]));
  }
  return WindowCommand(command, args);
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  const Arguments args(arguments + 1, arguments + count);
  const Outcome outcome = Run(args);
  if (outcome.status != 0) {
    std::fprintf(stderr, "standin-probe: %s\n", outcome.text.c_str());
  } else {
    std::fputs(outcome.text.c_str(), stdout);
  }
  return outcome.status;
}
