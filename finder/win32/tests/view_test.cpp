// The finder's native view in a real window: the layout in pixels from the document's twips at
// 96 and 144 dots per inch, the scroll bars below the minimum size, the controls' faces, the
// tree window showing the result tree whatever the order of addition, and the tree's window
// handle reaching the walk's redraw suspension.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "com/handles.h"
#include "com/unicode.h"
#include "finder/udui.h"
#include "finder/win32/control_ids.h"
#include "finder/win32/finder_view.h"
#include "finder/win32/tests/tree_outlines.h"
#include "host/memory/settings_store.h"
#include "host/memory/testing/recording_platform.h"

namespace tessaly::finder::win32 {
namespace {

RECT PlaceIn(HWND child, HWND parent) {
  RECT place{};
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

class ViewTest : public ::testing::Test {
 protected:
  ViewTest()
      : host_(CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                              600, nullptr, nullptr, nullptr, nullptr)) {}

  std::unique_ptr<FinderView> MakeView(int width, int height, TwipScale scale) {
    const RECT place{0, 0, width, height};
    auto view = std::make_unique<FinderView>(document_, *platform_, host_.Get(), place, scale);
    view->Show(true);
    Pump();
    return view;
  }

  // The small tree of FillTree, all expanded, with the comment hit selected and drawn.
  void ShowCommentHitSelected();

  std::shared_ptr<host::memory::RecordingPlatform> platform_ =
      std::make_shared<host::memory::RecordingPlatform>();
  udUI document_{std::make_shared<host::memory::MemorySettingsStore>(), platform_};
  com::UniqueHwnd host_;
};

TEST_F(ViewTest, ThePlacesFollowTheTwipsAtTheDisplaysResolution) {
  for (const int dpi : {96, 144}) {
    const TwipScale scale(dpi, dpi);
    auto view = MakeView(600, 400, scale);
    HWND window = view->Window();
    const RECT expand = PlaceIn(GetDlgItem(window, kIdExpand), window);
    EXPECT_EQ(expand.left, scale.PixelsX(360)) << dpi;
    EXPECT_EQ(expand.right - expand.left, scale.PixelsX(375)) << dpi;
    EXPECT_EQ(expand.bottom - expand.top, scale.PixelsY(345)) << dpi;
    const RECT clear = PlaceIn(GetDlgItem(window, kIdClearHistory), window);
    EXPECT_EQ(clear.left, scale.PixelsX(2640)) << dpi;
    const RECT box = PlaceIn(GetDlgItem(window, kIdCombo1), window);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, scale.PixelsY(390)) << dpi;
    EXPECT_EQ(box.right, 600) << dpi;  // the full width
    const RECT tree = PlaceIn(GetDlgItem(window, kIdTreeView1), window);
    EXPECT_EQ(tree.top, scale.PixelsY(735)) << dpi;
    EXPECT_EQ(tree.right, 600) << dpi;
    EXPECT_NEAR(tree.bottom, 400, 1) << dpi;
    // The document's own sizes are in twips.
    EXPECT_EQ(document_.ScaleWidth(), scale.TwipsX(600)) << dpi;
  }
}

TEST_F(ViewTest, BelowTheMinimumSizeScrollBarsAppearAndTheLayoutStopsShrinking) {
  const TwipScale scale(96, 96);
  auto view = MakeView(120, 60, scale);
  HWND window = view->Window();
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL);
  EXPECT_EQ(document_.ScaleWidth(), document_.MinWidth());
  EXPECT_EQ(document_.ScaleHeight(), document_.MinHeight());
  HWND box = GetDlgItem(window, kIdCombo1);
  EXPECT_EQ(PlaceIn(box, window).right, scale.PixelsX(3015));
  // Scrolling moves the controls, not their places in the document.
  SendMessageW(window, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(PlaceIn(box, window).left, -16);
  EXPECT_EQ(document_.Combo1().Place().left, 0);
  // Large enough again: no bars, and the layout follows once more.
  view->SetPlace({0, 0, 500, 300});
  Pump();
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);
  EXPECT_EQ(PlaceIn(box, window).left, 0);
  EXPECT_EQ(PlaceIn(box, window).right, 500);
}

TEST_F(ViewTest, TheControlsShowTheirFacesTooltipsAndPictures) {
  auto view = MakeView(600, 400, TwipScale(96, 96));
  HWND window = view->Window();
  for (const int id : {kIdSearch, kIdExpand, kIdCollapse, kIdShowProcedures, kIdClearHistory}) {
    HWND button = GetDlgItem(window, id);
    EXPECT_NE(GetWindowLongW(button, GWL_STYLE) & BS_ICON, 0) << id;
    EXPECT_NE(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), 0) << id;
  }
  const struct {
    int id;
    const wchar_t* caption;
  } captions[] = {{kIdWholeWord, L"[ab]"}, {kIdMatchCase, L"Ab"}, {kIdPatternSearch, L"a%"}};
  for (const auto& c : captions) {
    HWND toggle = GetDlgItem(window, c.id);
    wchar_t text[16] = {};
    GetWindowTextW(toggle, text, 16);
    EXPECT_STREQ(text, c.caption);
    EXPECT_NE(GetWindowLongW(toggle, GWL_STYLE) & BS_PUSHLIKE, 0);
  }
  // A toggle set from code (as the loading does) looks pressed; the third state is shown too.
  document_.chWholeWord().SetValue(1);
  EXPECT_EQ(SendMessageW(GetDlgItem(window, kIdWholeWord), BM_GETCHECK, 0, 0), BST_CHECKED);
  document_.chWholeWord().SetValue(2);
  EXPECT_EQ(SendMessageW(GetDlgItem(window, kIdWholeWord), BM_GETCHECK, 0, 0), BST_INDETERMINATE);

  HWND ours = view->ToolTips();
  ASSERT_NE(ours, nullptr);
  std::vector<std::wstring> texts;
  const auto count = static_cast<int>(SendMessageW(ours, TTM_GETTOOLCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[80] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by the common controls 5 and 6 alike
    tool.lpszText = text;
    SendMessageW(ours, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tool));
    texts.emplace_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"Find", L"Search Whole Word", L"Match Case",
                                              L"Pattern Search", L"Show Procedure Names",
                                              L"Clear History", L"Expand Node", L"Collapse Node"}));

  HWND tree = GetDlgItem(window, kIdTreeView1);
  EXPECT_EQ((GetWindowLongW(tree, GWL_STYLE) & (TVS_HASLINES | TVS_HASBUTTONS)),
            TVS_HASLINES | TVS_HASBUTTONS);
  auto* images =
      reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 20);
  int width = 0;
  int height = 0;
  ImageList_GetIconSize(images, &width, &height);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
}

// The pixels of the tree drawn into a bitmap of its size, as 0xRRGGBB.
std::vector<std::uint32_t> PrintedPixels(HWND tree) {
  RECT client{};
  GetClientRect(tree, &client);
  com::UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
  BITMAPINFO info{};
  info.bmiHeader = {
      sizeof info.bmiHeader, client.right, -client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  com::UniqueHbitmap bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  const com::SelectedObject selected(dc.Get(), bitmap.Get());
  SendMessageW(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()),
               PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + static_cast<std::size_t>(client.right) *
                                                       static_cast<std::size_t>(client.bottom));
  for (std::uint32_t& pixel : pixels) {
    pixel &= 0xFFFFFFU;
  }
  return pixels;
}

TEST_F(ViewTest, HitsOnCommentLinesAreDrawnInDarkGreen) {
  auto view = MakeView(600, 400, TwipScale(96, 96));
  HWND tree = GetDlgItem(view->Window(), kIdTreeView1);
  auto& nodes = document_.TreeView1().Nodes();
  nodes.Add(std::string("keyP"), "Project1", "StandardExe");
  nodes.Add("keyP", search::Relationship::Child, std::string("keyP/1"), "Total = Total + 1",
            "Code");
  Pump();
  nodes.Item("keyP").SetExpanded(true);
  const auto green = [&] {
    const std::vector<std::uint32_t> pixels = PrintedPixels(tree);
    return std::count(pixels.begin(), pixels.end(), 0x008000U);
  };
  EXPECT_EQ(green(), 0);
  nodes
      .Add("keyP", search::Relationship::Child, std::string("keyP/2"), "' Totals every line",
           "Code")
      .SetForeColor(search::kCommentColor);
  Pump();
  EXPECT_GT(green(), 20);
}

TEST_F(ViewTest, TheTreeWindowShowsTheResultTreeWhateverTheOrderOfAddition) {
  auto view = MakeView(600, 400, TwipScale(96, 96));
  HWND tree = GetDlgItem(view->Window(), kIdTreeView1);
  auto& nodes = document_.TreeView1().Nodes();
  const auto shown = [&] { return testing::TreeWindowOutline(tree); };
  const auto expected = [&] { return testing::ResultTreeOutline(nodes, document_.ImageList1()); };
  const auto child = [&](const std::string& parent, const std::string& key) {
    nodes.Add(parent, search::Relationship::Child, key, key, "Code");
  };
  const auto place = [&](const std::string& relative, search::Relationship where,
                         const std::string& key) { nodes.Add(relative, where, key, key, "Code"); };

  // A burst as a search makes it, with leaves before, between and after nodes with children, and
  // states set before anything is drawn.
  nodes.Add(std::string("P"), "P", "StandardExe");
  nodes.Add("P", search::Relationship::Child, std::string("G"), "G", "Close").SetTag("Group");
  nodes.Add("G", search::Relationship::Child, std::string("C"), "C", "StdModule");
  child("C", "h1");
  child("C", "h2");
  nodes.Add("C", search::Relationship::Child, std::string("Proc"), "Proc", "Procedure");
  child("Proc", "x1");
  child("C", "h4");
  place("h1", search::Relationship::Previous, "h0");
  place("Proc", search::Relationship::Previous, "h3");
  place("x1", search::Relationship::First, "x0");
  child("Proc", "x2");
  nodes.Add(std::string("Q"), "Q", "StandardExe");
  child("Q", "q1");
  nodes.Add(1, search::Relationship::First, std::nullopt, "9 hits found.", "Info");
  nodes.Item("P").SetExpanded(true);
  nodes.Item("Proc").SetExpanded(true);
  nodes.Item("G").SetImage("Open");
  EXPECT_EQ(shown(), expected());

  // More nodes among those already shown, and changes of those, read before the loop runs.
  place("Proc", search::Relationship::Next, "h5");
  place("h0", search::Relationship::Previous, "h00");
  place("x2", search::Relationship::Previous, "x15");
  child("Q", "q2");
  nodes.Add("C", search::Relationship::Child, std::string("Proc2"), "Proc2", "Procedure");
  child("Proc2", "y1");
  nodes.Item("C").SetExpanded(true);
  nodes.Item("Proc2").SetExpanded(true);
  nodes.Item("Proc").SetExpanded(false);
  EXPECT_EQ(shown(), expected());
  Pump();
  EXPECT_EQ(shown(), expected());
}

TEST_F(ViewTest, TheWalkSuspendsTheRedrawOfTheRealTreeAndTheViewEndsWithItsWindows) {
  HWND tree = nullptr;
  {
    auto view = MakeView(600, 400, TwipScale(96, 96));
    tree = GetDlgItem(view->Window(), kIdTreeView1);
    EXPECT_EQ(document_.TreeView1().HWnd(), reinterpret_cast<host::WindowHandle>(tree));
    platform_->calls.clear();
    document_.cmdExpand().Click();
    const std::string handle = std::to_string(reinterpret_cast<host::WindowHandle>(tree));
    EXPECT_EQ(platform_->calls,
              (std::vector<std::string>{"Redraw off " + handle, "Redraw on " + handle}));
    EXPECT_EQ(GetFocus(), tree);
  }
  EXPECT_EQ(IsWindow(tree), FALSE);
  EXPECT_EQ(document_.TreeView1().HWnd(), 0U);
}

// A small result tree: the summary, a project with a component and two hits, one on a comment
// ("keyP/M/2/3/2/4").
void FillTree(search::ResultTree& nodes) {
  nodes.Add(std::string("keyP"), "P", "StandardExe");
  nodes.Add("keyP", search::Relationship::Child, std::string("keyP/M"), "M", "StdModule");
  nodes.Add("keyP/M", search::Relationship::Child, std::string("keyP/M/1/1/1/2"), "x = 1", "Code")
      .SetTag("Code");
  auto& comment = nodes.Add("keyP/M", search::Relationship::Child, std::string("keyP/M/2/3/2/4"),
                            "' x and more", "Code");
  comment.SetTag("Code");
  comment.SetForeColor(search::kCommentColor);
  nodes.Add(1, search::Relationship::First, std::nullopt, "2 hits found.", "Info");
}

void ViewTest::ShowCommentHitSelected() {
  auto& nodes = document_.TreeView1().Nodes();
  FillTree(nodes);
  nodes.Item("keyP").SetExpanded(true);
  nodes.Item("keyP/M").SetExpanded(true);
  document_.TreeView1().Select(&nodes.Item("keyP/M/2/3/2/4"));
  Pump();
}

// While it lives, a timer running inside the modal loop of a popup menu of this thread reads the
// menu's items (caption and whether enabled) and ends the menu.
class MenuWatcher {
 public:
  struct Entry {
    std::wstring caption;
    bool enabled;
    friend bool operator==(const Entry&, const Entry&) = default;
  };

  MenuWatcher() {
    Current() = this;
    timer_ = SetTimer(nullptr, 0, 50, &Tick);
  }
  MenuWatcher(const MenuWatcher&) = delete;
  MenuWatcher& operator=(const MenuWatcher&) = delete;
  ~MenuWatcher() {
    KillTimer(nullptr, timer_);
    Current() = nullptr;
  }

  std::vector<Entry> seen;
  int menus = 0;

 private:
  static MenuWatcher*& Current() {
    static MenuWatcher* current = nullptr;
    return current;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (Current() != nullptr) {
      EnumThreadWindows(GetCurrentThreadId(), &ReadAndEnd, 0);
    }
  }
  static BOOL CALLBACK ReadAndEnd(HWND window, LPARAM) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) != L"#32768" || IsWindowVisible(window) == FALSE) {
      return TRUE;
    }
    constexpr UINT kGetMenu = 0x01E1;  // MN_GETHMENU
    auto* menu = reinterpret_cast<HMENU>(SendMessageW(window, kGetMenu, 0, 0));
    MenuWatcher& watcher = *Current();
    watcher.seen.clear();
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      wchar_t caption[128] = {};
      GetMenuStringW(menu, static_cast<UINT>(i), caption, 128, MF_BYPOSITION);
      const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      watcher.seen.push_back({caption, (state & (MF_GRAYED | MF_DISABLED)) == 0});
    }
    ++watcher.menus;
    EndMenu();
    return FALSE;
  }

  UINT_PTR timer_ = 0;
};

TEST_F(ViewTest, TheTreesContextMenuOpensOnItAndItsCommandsComeAsCommands) {
  auto view = MakeView(600, 400, TwipScale(96, 96));
  HWND tree = GetDlgItem(view->Window(), kIdTreeView1);
  auto& nodes = document_.TreeView1().Nodes();
  FillTree(nodes);
  Pump();
  using Entry = MenuWatcher::Entry;
  {
    const MenuWatcher watcher;
    // Nothing selected: only Copy All Results has something to work on.
    SendMessageW(tree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(-1, -1));
    EXPECT_EQ(watcher.menus, 1);
    EXPECT_EQ(watcher.seen, (std::vector<Entry>{{L"Copy\tCtrl+C", false},
                                                {L"Copy All Results", true},
                                                {L"Expand All", false},
                                                {L"Collapse All", false}}));
  }
  {
    const MenuWatcher watcher;
    document_.TreeView1().Select(&nodes.Item("keyP"));
    SendMessageW(tree, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM(-1, -1));
    EXPECT_EQ(watcher.seen, (std::vector<Entry>{{L"Copy\tCtrl+C", true},
                                                {L"Copy All Results", true},
                                                {L"Expand All", true},
                                                {L"Collapse All", true}}));
  }
  SendMessageW(view->Window(), WM_COMMAND, kIdTreeMenu + 1, 0);
  EXPECT_EQ(platform_->clipboard, "2 hits found.\nP\n  M\n    1:1: x = 1\n    2:3: ' x and more\n");
  SendMessageW(view->Window(), WM_COMMAND, kIdTreeMenu + 2, 0);
  EXPECT_TRUE(nodes.Item("keyP/M").Expanded());
  SendMessageW(view->Window(), WM_COMMAND, kIdTreeMenu + 0, 0);
  EXPECT_EQ(platform_->clipboard, "P");
}

TEST_F(ViewTest, InTheTreeShiftF10AndTheMenuKeyOpenTheMenuAndCtrlCCopies) {
  auto view = MakeView(600, 400, TwipScale(96, 96));
  HWND tree = GetDlgItem(view->Window(), kIdTreeView1);
  ShowCommentHitSelected();
  SetFocus(tree);
  BYTE keys[256] = {};
  const auto press = [&](UINT message, WPARAM key, std::initializer_list<int> held) {
    std::fill(std::begin(keys), std::end(keys), BYTE{0});
    for (const int k : held) {
      keys[k] = 0x80;
    }
    SetKeyboardState(keys);
    const MSG msg{tree, message, key, 0, 0, {}};
    const bool taken = view->TranslateKey(msg);
    std::fill(std::begin(keys), std::end(keys), BYTE{0});
    SetKeyboardState(keys);
    return taken;
  };
  {
    const MenuWatcher watcher;
    EXPECT_TRUE(press(WM_SYSKEYDOWN, VK_F10, {VK_SHIFT}));
    EXPECT_TRUE(press(WM_KEYDOWN, VK_APPS, {}));
    EXPECT_TRUE(press(WM_KEYUP, VK_APPS, {}));  // its release opens no second menu
    EXPECT_EQ(watcher.menus, 2);
    EXPECT_FALSE(press(WM_SYSKEYDOWN, VK_F10, {}));  // F10 alone is the container's
  }
  EXPECT_TRUE(press(WM_KEYDOWN, 'C', {VK_CONTROL}));
  EXPECT_EQ(platform_->clipboard, "' x and more");
  EXPECT_FALSE(press(WM_KEYDOWN, 'C', {}));
}

TEST_F(ViewTest, TheSelectedCommentHitKeepsItsGreenWhileTheTreeHasNoFocus) {
  auto view = MakeView(600, 400, TwipScale(96, 96));
  HWND tree = GetDlgItem(view->Window(), kIdTreeView1);
  ShowCommentHitSelected();
  const auto green = [&] {
    const std::vector<std::uint32_t> pixels = PrintedPixels(tree);
    return std::count(pixels.begin(), pixels.end(), 0x008000U);
  };
  SetFocus(GetDlgItem(view->Window(), kIdSearch));
  Pump();
  EXPECT_GT(green(), 20);
  SetFocus(tree);
  Pump();
  EXPECT_EQ(green(), 0);  // drawn highlighted
}

TEST_F(ViewTest, ANewTextAndColourOfAShownNodeAreDrawn) {
  auto view = MakeView(600, 400, TwipScale(96, 96));
  HWND tree = GetDlgItem(view->Window(), kIdTreeView1);
  ShowCommentHitSelected();
  auto& nodes = document_.TreeView1().Nodes();
  SetFocus(GetDlgItem(view->Window(), kIdSearch));
  nodes.Root()->SetText("2 hits found. The code has changed since the search.");
  nodes.Item("keyP/M/1/1/1/2").SetForeColor(0x808080);
  Pump();
  EXPECT_EQ(testing::TreeWindowOutline(tree),
            testing::ResultTreeOutline(nodes, document_.ImageList1()));
  const std::vector<std::uint32_t> pixels = PrintedPixels(tree);
  EXPECT_GT(std::count(pixels.begin(), pixels.end(), 0x808080U), 20);
}

}  // namespace
}  // namespace tessaly::finder::win32
