#include "tools/standin/app/code_pane_view.h"

#include <windowsx.h>

#include <limits>
#include <string_view>

#include "com/unicode.h"
#include "tools/standin/app/window_class.h"

namespace tessaly::standin::app {

namespace {

constexpr wchar_t kClassName[] = L"StandInCodePane";
// Posted by FocusView: the focus goes to the pane again once the message that asked for it has
// been handled, since a control clicked to navigate (a tree view) takes the focus back after its
// notification returns.
constexpr UINT kFocusAgain = WM_APP + 1;

// A stretch at the start of a UTF-8 line in characters and in UTF-16 units.
struct Stretch {
  std::int32_t characters = 0;
  LRESULT units = 0;
};

// The longest stretch at the start of the line whose characters and units keep within the
// bounds.
Stretch StretchOf(std::string_view line, std::int32_t characters, LRESULT units) {
  Stretch stretch;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if ((byte & 0xC0U) == 0x80U) {
      continue;  // a continuation byte
    }
    const LRESULT width = byte >= 0xF0U ? 2 : 1;  // beyond the BMP: a surrogate pair
    if (stretch.characters + 1 > characters || stretch.units + width > units) {
      break;
    }
    ++stretch.characters;
    stretch.units += width;
  }
  return stretch;
}

// UTF-16 units of the first `characters` characters of a UTF-8 line.
LRESULT UnitsOf(std::string_view line, std::int32_t characters) {
  return StretchOf(line, characters, std::numeric_limits<LRESULT>::max()).units;
}

// The characters of a UTF-8 line that its first `units` UTF-16 units hold.
std::int32_t CharsOfUnits(std::string_view line, DWORD units) {
  return StretchOf(line, std::numeric_limits<std::int32_t>::max(), static_cast<LRESULT>(units))
      .characters;
}

}  // namespace

void CodePaneView::RegisterWindowClass(HINSTANCE instance) {
  RegisterWindowClassOf(instance, kClassName, &CodePaneView::Procedure, COLOR_WINDOW);
}

CodePaneView::CodePaneView(HWND mdiClient, std::wstring title,
                           const std::shared_ptr<host::memory::MemoryCodeModule>& module,
                           Events events)
    : mdiClient_(mdiClient),
      title_(std::move(title)),
      module_(module),
      events_(std::move(events)) {}

CodePaneView::~CodePaneView() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    SendMessageW(mdiClient_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window_), 0);
  }
}

void CodePaneView::Attach(const std::shared_ptr<host::memory::MemoryCodePane>& pane) {
  pane_ = pane;
  pane->PaneWindow()->SetView(weak_from_this());
  selectionSet_ = pane->SelectionSet().Subscribe(
      [this](const host::FindRange& selection) { Select(selection); });
}

HWND CodePaneView::Window() {
  if (window_ != nullptr) {
    return window_;
  }
  MDICREATESTRUCTW create{};
  create.szClass = kClassName;
  create.szTitle = title_.c_str();
  create.hOwner = GetModuleHandleW(nullptr);
  create.x = CW_USEDEFAULT;
  create.y = CW_USEDEFAULT;
  create.cx = CW_USEDEFAULT;
  create.cy = CW_USEDEFAULT;
  create.style = WS_CHILD | WS_OVERLAPPEDWINDOW;
  create.lParam = reinterpret_cast<LPARAM>(this);
  window_ = reinterpret_cast<HWND>(
      SendMessageW(mdiClient_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
  RECT area{};
  GetClientRect(window_, &area);
  edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                              ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL | ES_WANTRETURN,
                          0, 0, area.right, area.bottom, window_, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), TRUE);
  SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
  editSubclass_ = com::WindowSubclass(edit_, &EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
  if (const auto module = module_.lock()) {
    const std::int32_t lines = module->CountOfLines();
    const std::string text = lines > 0 ? module->Lines(1, lines) : std::string();
    settingText_ = true;
    SetWindowTextW(edit_, com::Widen(text).c_str());
    settingText_ = false;
  }
  return window_;
}

void CodePaneView::Open() {
  FocusView();
}

void CodePaneView::ShowView(bool visible) {
  if (!visible && window_ == nullptr) {
    return;
  }
  ShowWindow(Window(), visible ? SW_SHOW : SW_HIDE);
  if (visible) {
    SendMessageW(mdiClient_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window_), 0);
  }
}

void CodePaneView::FocusView() {
  ShowView(true);
  SetFocus(edit_);
  PostMessageW(window_, kFocusAgain, 0, 0);
}

host::WindowHandle CodePaneView::ViewHandle() {
  return reinterpret_cast<host::WindowHandle>(Window());
}

void CodePaneView::Select(const host::FindRange& selection) {
  const auto module = module_.lock();
  if (!module) {
    return;
  }
  Window();
  const code::ModuleText& text = module->Text();
  // The edit control counts UTF-16 units, each line break two.
  const auto offset = [&](std::int32_t line, std::int32_t column) {
    LRESULT at = 0;
    for (std::int32_t l = 1; l < line; ++l) {
      const std::string_view content = text.Line(l);
      at += UnitsOf(content, static_cast<std::int32_t>(content.size())) + 2;
    }
    return at + UnitsOf(text.Line(line), column - 1);
  };
  const LRESULT start = offset(selection.startLine, selection.startColumn);
  const LRESULT end = offset(selection.endLine, selection.endColumn);
  SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(start), end);
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

void CodePaneView::TakeEdit() {
  const auto module = module_.lock();
  if (settingText_ || !module) {
    return;
  }
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit_)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(edit_, text.data(), static_cast<int>(text.size()))));
  module->SetCode(code::ModuleText(com::Narrow(text)));
}

host::FindRange CodePaneView::EditSelection() const {
  const auto module = module_.lock();
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // An offset of the edit control (UTF-16 units, each line break two) as a line and a column.
  const auto place = [&](DWORD offset, std::int32_t& line, std::int32_t& column) {
    const auto index = SendMessageW(edit_, EM_LINEFROMCHAR, offset, 0);
    const auto lineStart = static_cast<DWORD>(SendMessageW(edit_, EM_LINEINDEX, index, 0));
    line = static_cast<std::int32_t>(index) + 1;
    column = 1;
    if (module && line <= module->Text().CountOfLines()) {
      column = CharsOfUnits(module->Text().Line(line), offset - lineStart) + 1;
    }
  };
  host::FindRange selection;
  place(start, selection.startLine, selection.startColumn);
  place(end, selection.endLine, selection.endColumn);
  return selection;
}

void CodePaneView::OnRightButtonDown(LPARAM point) {
  // The answer holds the character's offset in 16 bits only: it is completed from its line's.
  const auto at = static_cast<DWORD>(SendMessageW(edit_, EM_CHARFROMPOS, 0, point));
  const auto lineStart = static_cast<DWORD>(SendMessageW(edit_, EM_LINEINDEX, HIWORD(at), 0));
  const DWORD offset = lineStart + ((LOWORD(at) - (lineStart & 0xFFFFU)) & 0xFFFFU);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (offset < start || offset > end) {
    SendMessageW(edit_, EM_SETSEL, offset, static_cast<LPARAM>(offset));
  }
}

void CodePaneView::OnContextMenu(LPARAM point) {
  POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  if (at.x == -1 && at.y == -1) {  // from the keyboard: at the caret
    DWORD start = 0;
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    const auto caret = SendMessageW(edit_, EM_POSFROMCHAR, start, 0);
    at = {static_cast<short>(LOWORD(caret)), static_cast<short>(HIWORD(caret))};
    ClientToScreen(edit_, &at);
  }
  if (const auto pane = pane_.lock()) {
    pane->SelectByUser(EditSelection());
  }
  if (events_.activated) {
    events_.activated();
  }
  if (events_.contextMenu) {
    events_.contextMenu(at);
  }
}

LRESULT CALLBACK CodePaneView::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR /*id*/, DWORD_PTR data) {
  auto* view = reinterpret_cast<CodePaneView*>(data);
  switch (message) {
    case WM_RBUTTONDOWN:
      view->OnRightButtonDown(lParam);
      break;
    case WM_CONTEXTMENU:
      view->OnContextMenu(lParam);
      return 0;
    case WM_SETFOCUS:
      if (view->events_.activated) {
        view->events_.activated();
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK CodePaneView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    const auto* mdi = static_cast<const MDICREATESTRUCTW*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, mdi->lParam);
  }
  auto* view = reinterpret_cast<CodePaneView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_SIZE:
      if (view != nullptr && view->edit_ != nullptr) {
        MoveWindow(view->edit_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      }
      break;
    case WM_COMMAND:
      if (view != nullptr && lParam != 0 && reinterpret_cast<HWND>(lParam) == view->edit_ &&
          HIWORD(wParam) == EN_CHANGE) {
        view->TakeEdit();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (view != nullptr && view->edit_ != nullptr) {
        SetFocus(view->edit_);
        return 0;
      }
      break;
    case kFocusAgain:
      if (view != nullptr && view->edit_ != nullptr && IsWindowVisible(window) != FALSE) {
        SetFocus(view->edit_);
      }
      return 0;
    case WM_CLOSE:
      // Closing a code pane hides it; its text and selection stay for the next opening.
      ShowWindow(window, SW_HIDE);
      return 0;
    default:
      break;
  }
  return DefMDIChildProcW(window, message, wParam, lParam);
}

}  // namespace tessaly::standin::app
