#include "finder/win32/finder_view.h"

#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "base/error.h"
#include "com/type_library.h"
#include "com/unicode.h"
#include "finder/win32/icons.h"
#include "finder/win32/syncing.h"

namespace tessaly::finder::win32 {

namespace {

// The height of the search box's window with its drop-down list open, in pixels at 96 dpi.
constexpr int kDropDownHeight = 200;
constexpr UINT_PTR kEditSubclassId = 1;
constexpr UINT_PTR kKeySubclassId = 2;

com::UniqueHfont MakeMessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE) {
    return com::UniqueHfont(nullptr);
  }
  return com::UniqueHfont(CreateFontIndirectW(&metrics.lfMessageFont));
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

int CheckState(std::int32_t value) {
  switch (value) {
    case 1:
      return BST_CHECKED;
    case 2:
      return BST_INDETERMINATE;
    default:
      return BST_UNCHECKED;
  }
}

}  // namespace

ViewClass::ViewClass(WNDPROC procedure) : instance_(com::ThisModule()) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a system colour as a class brush
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kViewClassName;
  // Already registered by another view of this module: the same procedure.
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error("RegisterClassEx failed");
  }
}

ViewClass::~ViewClass() {
  UnregisterClassW(kViewClassName, instance_);
}

FinderView::FinderView(udUI& document, host::Platform& platform, HWND parent, const RECT& place,
                       TwipScale scale)
    : document_(document),
      platform_(platform),
      scale_(scale),
      class_(&ViewProc),
      font_(MakeMessageFont()),
      images_(MakeTreeImageList()) {
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  window_.Reset(CreateWindowExW(WS_EX_CONTROLPARENT, kViewClassName, L"Tessaly",
                                WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, parent, nullptr,
                                class_.Instance(), this));
  if (!window_) {
    throw std::runtime_error("the finder's window cannot be created");
  }
  CreateChildren();
  Bind();
  OnSize();
}

FinderView::~FinderView() {
  subscriptions_.clear();
  editSubclass_.Reset();
  keySubclasses_.clear();
  tree_binding_.reset();
  document_.TreeView1().SetHWnd(0);
  SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
  toolTips_.Reset();
  window_.Reset();
}

HWND FinderView::CreateButton(Control& control, int id) {
  const bool toggle = control.Kind() == ControlKind::CheckBox;
  const bool picture = !control.Picture().empty();
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_NOTIFY;
  style |= toggle ? BS_3STATE | BS_PUSHLIKE : BS_PUSHBUTTON;
  if (picture) {
    style |= BS_ICON;
  }
  HWND button = CreateWindowExW(0, WC_BUTTONW, com::Widen(control.Caption()).c_str(), style, 0, 0,
                                0, 0, window_.Get(), reinterpret_cast<HMENU>(INT_PTR{id}),
                                class_.Instance(), nullptr);
  if (button == nullptr) {
    throw std::runtime_error("a button of the finder cannot be created");
  }
  if (picture) {
    icons_.push_back(MakeIcon(FinderPicture(control.Picture())));
    SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icons_.back().Get()));
  }
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by the common controls 5 and 6 alike
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_.Get();
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  std::wstring tip = com::Widen(control.ToolTip());
  tool.lpszText = tip.data();
  SendMessageW(toolTips_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  return button;
}

void FinderView::CreateChildren() {
  toolTips_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  window_.Get(), nullptr, class_.Instance(), nullptr));
  // Made in tab order, which is also the order in which Tab visits them.
  struct Made {
    Control* control;
    int id;
  };
  const Made order[] = {
      {&document_.TreeView1(), kIdTreeView1},
      {&document_.cmdSearch(), kIdSearch},
      {&document_.Combo1(), kIdCombo1},
      {&document_.chWholeWord(), kIdWholeWord},
      {&document_.chMatchCase(), kIdMatchCase},
      {&document_.chPatternSearch(), kIdPatternSearch},
      {&document_.chShowProcedures(), kIdShowProcedures},
      {&document_.cmdClearHistory(), kIdClearHistory},
      {&document_.cmdExpand(), kIdExpand},
      {&document_.cmdCollapse(), kIdCollapse},
  };
  for (const Made& made : order) {
    HWND window = nullptr;
    switch (made.control->Kind()) {
      case ControlKind::TreeView:
        window =
            CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                                TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                            0, 0, 0, 0, window_.Get(), reinterpret_cast<HMENU>(INT_PTR{made.id}),
                            class_.Instance(), nullptr);
        tree_ = window;
        break;
      case ControlKind::ComboBox:
        window = CreateWindowExW(
            0, WC_COMBOBOXW, L"",
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0, 0,
            0, 0, window_.Get(), reinterpret_cast<HMENU>(INT_PTR{made.id}), class_.Instance(),
            nullptr);
        combo_ = window;
        break;
      default:
        window = CreateButton(*made.control, made.id);
        break;
    }
    if (window == nullptr) {
      throw std::runtime_error("a control of the finder cannot be created");
    }
    if (font_) {
      SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
    }
    children_.push_back({made.control, made.id, window});
  }
  TreeView_SetImageList(tree_, images_.Get(), TVSIL_NORMAL);
  if (HWND edit = ComboEdit()) {
    editSubclass_ =
        com::WindowSubclass(edit, &EditProc, kEditSubclassId, reinterpret_cast<DWORD_PTR>(this));
  }
  for (const Child& child : children_) {
    HWND focusable = child.window == combo_ ? ComboEdit() : child.window;
    if (focusable != nullptr) {
      keySubclasses_.emplace_back(focusable, &KeyProc, kKeySubclassId,
                                  reinterpret_cast<DWORD_PTR>(this));
    }
  }
}

void FinderView::Bind() {
  TreeView& tree = document_.TreeView1();
  tree.SetHWnd(reinterpret_cast<host::WindowHandle>(tree_));
  tree_binding_ = std::make_unique<TreeBinding>(tree, document_.ImageList1(), tree_, window_.Get());
  for (const Child& child : children_) {
    subscriptions_.push_back(child.model->Changed().Subscribe([this, child] {
      Place(child);
      if (child.model->Kind() == ControlKind::CheckBox) {
        ShowToggle(static_cast<ToggleButton&>(*child.model), child.window);
      } else if (child.model == &document_.Combo1()) {
        ShowCombo();
      }
    }));
    if (child.model->Kind() == ControlKind::CheckBox) {
      ShowToggle(static_cast<ToggleButton&>(*child.model), child.window);
    }
  }
  subscriptions_.push_back(document_.KeyboardFocus().Changed().Subscribe(
      [this](Control* control) { ShowFocus(control); }));
  ShowCombo();
}

LRESULT CALLBACK FinderView::ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a message argument
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
  auto* view = reinterpret_cast<FinderView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (view == nullptr || !view->window_) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return view->Handle(message, wParam, lParam);
}

LRESULT FinderView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = window_.Get();
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == tree_) {  // NOLINT(performance-no-int-to-ptr)
        OpenTreeMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
      }
      break;
    case WM_NOTIFY: {
      // NOLINTNEXTLINE(performance-no-int-to-ptr): a message argument
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      LRESULT result = 0;
      bool handled = false;
      if (tree_binding_ && header->hwndFrom == tree_) {
        Guarded([&] { handled = tree_binding_->Notify(*header, result); });
      }
      return handled ? result : DefWindowProcW(window, message, wParam, lParam);
    }
    case TreeBinding::kResumeRedraw:
      if (tree_binding_) {
        tree_binding_->ResumeRedraw();
      }
      return 0;
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_HSCROLL:
      OnScroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      OnScroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_SETFOCUS:
      TakeFocus();
      return 0;
    case WM_SHOWWINDOW:
      if (wParam != FALSE) {
        Guarded([&] { document_.Shown(); });
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void FinderView::OnCommand(int id, int code) {
  if (syncing_) {
    return;
  }
  Guarded([&] {
    if (id >= kIdTreeMenu && id < kIdTreeMenu + static_cast<int>(kTreeMenu.size())) {
      document_.RunTreeCommand(kTreeMenu[static_cast<std::size_t>(id - kIdTreeMenu)].command);
      return;
    }
    if (id == kIdCombo1) {
      ComboBox& box = document_.Combo1();
      if (code == CBN_EDITCHANGE) {
        const Syncing syncing(syncing_);
        box.EditText(com::Narrow(WindowText(combo_)));
      } else if (code == CBN_SELCHANGE) {
        const auto index = static_cast<std::int32_t>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
        if (index >= 0) {
          box.PickEntry(index);
        }
      } else if (code == CBN_SETFOCUS && !box.HasFocus() && box.Visible()) {
        box.SetFocus();
      }
      return;
    }
    for (const Child& child : children_) {
      if (child.id != id) {
        continue;
      }
      if (code == BN_CLICKED) {
        if (child.model->Kind() == ControlKind::CheckBox) {
          static_cast<ToggleButton*>(child.model)->Click();
        } else {
          static_cast<CommandButton*>(child.model)->Click();
        }
      } else if (code == BN_SETFOCUS && !child.model->HasFocus() && child.model->Visible()) {
        child.model->SetFocus();
      }
    }
  });
}

void FinderView::OpenTreeMenu(POINT at) {
  if (at.x == -1 && at.y == -1) {
    RECT place{};
    GetClientRect(tree_, &place);
    if (HTREEITEM selected = TreeView_GetSelection(tree_)) {
      TreeView_GetItemRect(tree_, selected, &place, TRUE);
    }
    at = {place.left, place.bottom};
    ClientToScreen(tree_, &at);
  }
  com::UniqueHmenu menu(CreatePopupMenu());
  if (!menu) {
    return;
  }
  for (std::size_t i = 0; i < kTreeMenu.size(); ++i) {
    const TreeMenuEntry& entry = kTreeMenu[i];
    std::wstring caption = com::Widen(entry.caption);
    if (entry.command == TreeCommand::Copy) {
      caption += L"\tCtrl+C";
    }
    const UINT state = document_.TreeCommandEnabled(entry.command) ? MF_ENABLED : MF_GRAYED;
    AppendMenuW(menu.Get(), MF_STRING | state, static_cast<UINT_PTR>(kIdTreeMenu) + i,
                caption.c_str());
  }
  // The chosen command comes back as WM_COMMAND.
  TrackPopupMenu(menu.Get(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0,
                 window_.Get(), nullptr);
}

void FinderView::OnSize() {
  RECT client{};
  GetClientRect(window_.Get(), &client);
  UpdateScrollBars(client.right, client.bottom);
  GetClientRect(window_.Get(), &client);
  // Below the minimum size the document keeps its minimum and the view scrolls.
  const std::int32_t width = std::max(scale_.TwipsX(client.right), document_.MinWidth());
  const std::int32_t height = std::max(scale_.TwipsY(client.bottom), document_.MinHeight());
  Guarded([&] { document_.Resize(width, height); });
  PlaceAll();
}

void FinderView::UpdateScrollBars(int clientWidth, int clientHeight) {
  // Two passes: one bar that appears takes room from the other direction.
  for (int pass = 0; pass < 2; ++pass) {
    const int minWidth = scale_.PixelsX(document_.MinWidth());
    const int minHeight = scale_.PixelsY(document_.MinHeight());
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = minWidth - 1;
    info.nPage = static_cast<UINT>(std::max(clientWidth, 0));
    SetScrollInfo(window_.Get(), SB_HORZ, &info, TRUE);
    info.nMax = minHeight - 1;
    info.nPage = static_cast<UINT>(std::max(clientHeight, 0));
    SetScrollInfo(window_.Get(), SB_VERT, &info, TRUE);
    scroll_.x = clientWidth >= minWidth ? 0 : std::min<LONG>(scroll_.x, minWidth - clientWidth);
    scroll_.y = clientHeight >= minHeight ? 0 : std::min<LONG>(scroll_.y, minHeight - clientHeight);
    SetScrollPos(window_.Get(), SB_HORZ, scroll_.x, TRUE);
    SetScrollPos(window_.Get(), SB_VERT, scroll_.y, TRUE);
    RECT client{};
    GetClientRect(window_.Get(), &client);
    clientWidth = client.right;
    clientHeight = client.bottom;
  }
}

void FinderView::OnScroll(int bar, int request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window_.Get(), bar, &info);
  int position = info.nPos;
  const int line = 16;
  switch (request) {
    case SB_LINEUP:
      position -= line;
      break;
    case SB_LINEDOWN:
      position += line;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  const int last = std::max(info.nMax - static_cast<int>(info.nPage) + 1, 0);
  position = std::clamp(position, 0, last);
  SetScrollPos(window_.Get(), bar, position, TRUE);
  (bar == SB_HORZ ? scroll_.x : scroll_.y) = position;
  PlaceAll();
}

void FinderView::PlaceAll() {
  for (const Child& child : children_) {
    Place(child);
  }
}

void FinderView::Place(const Child& child) {
  const Rect& place = child.model->Place();
  const int left = scale_.PixelsX(place.left) - scroll_.x;
  const int top = scale_.PixelsY(place.top) - scroll_.y;
  const int width = scale_.PixelsX(place.width);
  // A drop-down combo box's window reaches down over its open list.
  const int height = child.window == combo_
                         ? scale_.PixelsY(place.height) + MulDiv(kDropDownHeight, scale_.DpiY(), 96)
                         : scale_.PixelsY(place.height);
  SetWindowPos(
      child.window, nullptr, left, top, width, height,
      SWP_NOZORDER | SWP_NOACTIVATE | (child.model->Visible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void FinderView::ShowToggle(const ToggleButton& toggle, HWND window) {
  SendMessageW(window, BM_SETCHECK, static_cast<WPARAM>(CheckState(toggle.Value())), 0);
}

void FinderView::ShowCombo() {
  if (syncing_) {
    return;
  }
  const Syncing syncing(syncing_);
  const ComboBox& box = document_.Combo1();
  if (box.Entries() != shownEntries_) {
    SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
    for (const std::string& entry : box.Entries()) {
      const std::wstring text = com::Widen(entry);
      SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    shownEntries_ = box.Entries();
  }
  const auto current = static_cast<std::int32_t>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
  if (box.ListIndex() >= 0 && current != box.ListIndex()) {
    SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(box.ListIndex()), 0);
  }
  const std::wstring text = com::Widen(box.Text());
  if (WindowText(combo_) != text) {
    SetWindowTextW(combo_, text.c_str());
  }
}

void FinderView::ShowFocus(Control* control) {
  for (const Child& child : children_) {
    if (child.model == control) {
      HWND focus = GetFocus();
      if (focus != child.window && GetParent(focus) != child.window) {
        SetFocus(child.window);
      }
      return;
    }
  }
}

void FinderView::TakeFocus() {
  Control* focused = document_.KeyboardFocus().Current();
  Control* target = focused != nullptr ? focused : &document_.Combo1();
  for (const Child& child : children_) {
    if (child.model == target) {
      SetFocus(child.window);
      return;
    }
  }
}

bool FinderView::HasFocus() const {
  HWND focus = GetFocus();
  return focus != nullptr && (focus == window_.Get() || IsChild(window_.Get(), focus) != FALSE);
}

const FinderView::Child* FinderView::ChildOfWindow(HWND window) const {
  for (const Child& child : children_) {
    if (child.window == window || (window != nullptr && GetParent(window) == child.window)) {
      return &child;
    }
  }
  return nullptr;
}

HWND FinderView::ComboEdit() const {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(combo_, &info) == FALSE) {
    return nullptr;
  }
  return info.hwndItem;
}

bool FinderView::MoveFocus(int step) {
  const Child* current = ChildOfWindow(GetFocus());
  const auto count = static_cast<int>(children_.size());
  int index = current != nullptr ? static_cast<int>(current - children_.data()) : -step;
  for (int tried = 0; tried < count; ++tried) {
    index = (index + step + count) % count;
    const Child& next = children_[static_cast<std::size_t>(index)];
    if (IsWindowVisible(next.window) != FALSE && IsWindowEnabled(next.window) != FALSE) {
      SetFocus(next.window);
      return true;
    }
  }
  return false;
}

bool FinderView::TranslateKey(const MSG& message) {
  const bool keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  if (!keyDown && message.message != WM_KEYUP) {
    return false;
  }
  if (!HasFocus()) {
    return false;
  }
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const Child* focused = ChildOfWindow(GetFocus());
  const bool inCombo = focused != nullptr && focused->window == combo_;
  const bool inTree = focused != nullptr && focused->window == tree_;
  if (inTree && ((message.wParam == VK_F10 && shift) || message.wParam == VK_APPS)) {
    // Opened as the key goes down; its release, which would open it again, is the view's too.
    if (keyDown) {
      OpenTreeMenu({-1, -1});
    }
    return true;
  }
  if (message.message != WM_KEYDOWN) {
    return false;
  }
  if (inTree && control && message.wParam == 'C') {
    Guarded([&] { document_.RunTreeCommand(TreeCommand::Copy); });
    return true;
  }
  const bool droppedDown = SendMessageW(combo_, CB_GETDROPPEDSTATE, 0, 0) != FALSE;
  switch (message.wParam) {
    case VK_TAB:
      if (control) {
        return false;
      }
      if (droppedDown) {
        SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
      }
      return MoveFocus(shift ? -1 : 1);
    case VK_RETURN:
      if (inCombo) {
        if (droppedDown) {
          SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
        }
        wchar_t enter = L'\r';
        OnComboChar(enter);
        return true;
      }
      if (inTree) {
        Guarded([&] { tree_binding_->ClickSelected(); });
        return true;
      }
      if (focused != nullptr) {
        SendMessageW(focused->window, BM_CLICK, 0, 0);
        return true;
      }
      return false;
    case VK_ESCAPE:
      if (droppedDown) {
        SendMessageW(combo_, CB_SHOWDROPDOWN, FALSE, 0);
        return true;
      }
      return false;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (inCombo || inTree) {
        // The control's own: the caret, the list's entries, the tree's nodes.
        MSG copy = message;
        TranslateMessage(&copy);
        DispatchMessageW(&copy);
        return true;
      }
      if (focused != nullptr) {
        return MoveFocus(message.wParam == VK_LEFT || message.wParam == VK_UP ? -1 : 1);
      }
      return false;
    default:
      return false;
  }
}

// Typed characters go through the search box's KeyPress first; a code set to 0 goes no further.
bool FinderView::OnComboChar(wchar_t& code) {
  bool pass = true;
  Guarded([&] {
    const auto changed = document_.Combo1().RaiseKeyPress(static_cast<std::int16_t>(code));
    code = static_cast<wchar_t>(static_cast<std::uint16_t>(changed));
    // The box takes no Enter of its own: it is a single line.
    pass = changed != 0 && changed != L'\r';
  });
  return pass;
}

LRESULT CALLBACK FinderView::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR /*id*/, DWORD_PTR data) {
  if (message == WM_CHAR && wParam < 0x8000) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
    auto* view = reinterpret_cast<FinderView*>(data);
    auto code = static_cast<wchar_t>(wParam);
    if (!view->OnComboChar(code)) {
      return 0;
    }
    wParam = code;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

// A container that never calls TranslateAccelerator, or that runs the dialog manager over its own
// window, still brings the keys to the focused control: it takes them all and hands the ones a
// dialog would handle to TranslateKey. (Enter in the search box arrives as its character.)
LRESULT CALLBACK FinderView::KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR /*id*/, DWORD_PTR data) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a pointer kept with the window
  auto* view = reinterpret_cast<FinderView*>(data);
  const bool searchBox = window == view->ComboEdit();
  switch (message) {
    case WM_GETDLGCODE:
      return DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
      if (wParam == VK_TAB || wParam == VK_ESCAPE || (wParam == VK_RETURN && !searchBox) ||
          (window == view->tree_ && (wParam == VK_F10 || wParam == VK_APPS || wParam == 'C'))) {
        const MSG key{window, message, wParam, lParam, 0, {}};
        if (view->TranslateKey(key)) {
          return 0;
        }
      }
      break;
    case WM_CHAR:
      if (wParam == L'\t' || (wParam == L'\r' && !searchBox) ||
          (window == view->tree_ && wParam == 3)) {  // 3: Ctrl+C
        return 0;                                    // handled as a key
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void FinderView::SetPlace(const RECT& place) {
  SetWindowPos(window_.Get(), nullptr, place.left, place.top, place.right - place.left,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void FinderView::Show(bool visible) {
  ShowWindow(window_.Get(), visible ? SW_SHOWNA : SW_HIDE);
}

template <class Body>
void FinderView::Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& error) {
    try {
      platform_.MessageBox(error.what(), host::kAppTitle);
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing is left to tell the user with
    }
  } catch (...) {
    try {
      platform_.MessageBox(std::string(base::DescriptionOf(base::ErrorCode::kUnexpected)),
                           host::kAppTitle);
    } catch (...) {  // NOLINT(bugprone-empty-catch): nothing is left to tell the user with
    }
  }
}

void DrawDocument(HDC dc, const RECT& bounds, udUI& document) {
  const TwipScale scale = TwipScale::OfScreen();
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  // Design pixels onto bounds.
  const int designWidth = scale.PixelsX(udUI::kDesignWidth);
  const int designHeight = scale.PixelsY(udUI::kDesignHeight);
  auto mapped = [&](const Rect& place) {
    RECT r{MulDiv(scale.PixelsX(place.left), width, designWidth),
           MulDiv(scale.PixelsY(place.top), height, designHeight),
           MulDiv(scale.PixelsX(place.left + place.width), width, designWidth),
           MulDiv(scale.PixelsY(place.top + place.height), height, designHeight)};
    OffsetRect(&r, bounds.left, bounds.top);
    return r;
  };
  FillRect(dc, &bounds, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  for (Control* control : document.Controls()) {
    RECT r = mapped(control->Place());
    switch (control->Kind()) {
      case ControlKind::CommandButton:
      case ControlKind::CheckBox: {
        const bool on =
            control->Kind() == ControlKind::CheckBox && static_cast<ToggleButton*>(control)->IsOn();
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (on ? DFCS_PUSHED : 0));
        if (!control->Picture().empty()) {
          const com::UniqueHicon icon = MakeIcon(FinderPicture(control->Picture()));
          DrawIconEx(dc, (r.left + r.right) / 2 - 8, (r.top + r.bottom) / 2 - 8, icon.Get(), 16, 16,
                     0, nullptr, DI_NORMAL);
        } else {
          const std::wstring caption = com::Widen(control->Caption());
          DrawTextW(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        break;
      }
      case ControlKind::ComboBox: {
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        const std::wstring text = com::Widen(static_cast<ComboBox*>(control)->Text());
        RECT inner = r;
        InflateRect(&inner, -3, -2);
        DrawTextW(dc, text.c_str(), -1, &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        break;
      }
      case ControlKind::TreeView:
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        break;
    }
  }
}

TwipScale TwipScale::OfScreen() {
  const com::WindowDc screen(nullptr);
  return {GetDeviceCaps(screen.Get(), LOGPIXELSX), GetDeviceCaps(screen.Get(), LOGPIXELSY)};
}

}  // namespace tessaly::finder::win32
