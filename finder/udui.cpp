#include "finder/udui.h"

#include <utility>

#include "finder/history.h"
#include "finder/hit_navigation.h"
#include "finder/options.h"
#include "finder/redraw.h"
#include "search/expand_all.h"
#include "search/tree_sink.h"
#include "search/tree_text.h"

namespace tessaly::finder {

namespace {

constexpr std::int16_t kEnter = 13;
// The gap between the search box and the tree, and the room the minimum height leaves below the
// search box.
constexpr std::int32_t kTreeGap = 30;
constexpr std::int32_t kRoomBelowSearchBox = 500;
constexpr std::int32_t kSearchBoxTop = 390;

// Sets a flag for its lifetime.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;
  ~FlagGuard() { flag_ = false; }

 private:
  bool& flag_;
};

ControlDesign Button(std::string name, std::int32_t left, std::string toolTip, std::string picture,
                     std::int32_t tabIndex) {
  return {std::move(name),
          ControlKind::CommandButton,
          {left, 0, 375, 345},
          {},
          std::move(toolTip),
          std::move(picture),
          tabIndex};
}

ControlDesign Toggle(std::string name, std::int32_t left, std::string caption, std::string toolTip,
                     std::string picture, std::int32_t tabIndex) {
  return {std::move(name),
          ControlKind::CheckBox,
          {left, 0, 375, 345},
          std::move(caption),
          std::move(toolTip),
          std::move(picture),
          tabIndex};
}

}  // namespace

udUI::udUI(std::shared_ptr<host::SettingsStore> settings, std::shared_ptr<host::Platform> platform)
    : settings_(std::move(settings)),
      platform_(std::move(platform)),
      cmdSearch_(Button("cmdSearch", 0, "Find", "Binoculars", 1), focus_),
      cmdExpand_(Button("cmdExpand", 360, "Expand Node", "ExpandTree", 8), focus_),
      cmdCollapse_(Button("cmdCollapse", 720, "Collapse Node", "CollapseTree", 9), focus_),
      chWholeWord_(Toggle("chWholeWord", 1140, "[ab]", "Search Whole Word", {}, 3), focus_),
      chMatchCase_(Toggle("chMatchCase", 1500, "Ab", "Match Case", {}, 4), focus_),
      chPatternSearch_(Toggle("chPatternSearch", 1860, "a%", "Pattern Search", {}, 5), focus_),
      chShowProcedures_(
          Toggle("chShowProcedures", 2280, {}, "Show Procedure Names", "ProcedurePage", 6), focus_),
      cmdClearHistory_(Button("cmdClearHistory", 2640, "Clear History", "ClearHistory", 7), focus_),
      combo1_({"Combo1", ControlKind::ComboBox, {0, 360, 1935, 315}, {}, {}, {}, 2}, focus_),
      treeView1_({"TreeView1", ControlKind::TreeView, {0, 720, 2355, 1575}, {}, {}, {}, 0},
                 focus_) {
  combo1_.SetText("Combo1");

  auto& subs = controlSubscriptions_;
  subs.push_back(cmdSearch_.Clicked().Subscribe([this] {
    FocusSearchBox();
    SearchProjects(combo1_.Text());
  }));
  subs.push_back(cmdExpand_.Clicked().Subscribe([this] { ExpandSelected(true); }));
  subs.push_back(cmdCollapse_.Clicked().Subscribe([this] { ExpandSelected(false); }));
  subs.push_back(cmdClearHistory_.Clicked().Subscribe([this] { ClearHistory(); }));
  subs.push_back(chWholeWord_.Clicked().Subscribe(
      [this] { OnToggleClick(chWholeWord_, host::kWholeWordKey); }));
  subs.push_back(chMatchCase_.Clicked().Subscribe(
      [this] { OnToggleClick(chMatchCase_, host::kMatchCaseKey); }));
  subs.push_back(chPatternSearch_.Clicked().Subscribe(
      [this] { OnToggleClick(chPatternSearch_, host::kPatternSearchKey); }));
  subs.push_back(chShowProcedures_.Clicked().Subscribe(
      [this] { OnToggleClick(chShowProcedures_, host::kShowProceduresKey); }));
  subs.push_back(combo1_.Change().Subscribe([this] { OnTextChange(); }));
  subs.push_back(combo1_.KeyPress().Subscribe([this](std::int16_t& code) { OnKeyPress(code); }));
  auto& tree = treeView1_.Nodes();
  subs.push_back(
      treeView1_.NodeClick().Subscribe([this](search::Node& node) { OnNodeClick(node); }));
  subs.push_back(tree.Expand().Subscribe([](search::Node& node) { search::ShowFolderOpen(node); }));
  subs.push_back(
      tree.Collapse().Subscribe([](search::Node& node) { search::ShowFolderClosed(node); }));

  Initialise();
}

udUI::~udUI() = default;

void udUI::Initialise() {
  const Rect& clear = cmdClearHistory_.Place();
  minWidth_ = clear.left + clear.width;
  const Rect& box = combo1_.Place();
  minHeight_ = box.top + box.height + kRoomBelowSearchBox;
  LoadSearchHistory(combo1_, *settings_);
  LoadToggle(*settings_, host::kWholeWordKey, chWholeWord_);
  LoadToggle(*settings_, host::kMatchCaseKey, chMatchCase_);
  LoadToggle(*settings_, host::kPatternSearchKey, chPatternSearch_);
  LoadToggle(*settings_, host::kShowProceduresKey, chShowProcedures_);
}

void udUI::SetPrjs(std::shared_ptr<host::VBProjects> prjs) {
  projectSubscriptions_.clear();
  prjs_ = std::move(prjs);
  if (!prjs_) {
    return;
  }
  projectSubscriptions_.push_back(prjs_->ItemAdded().Subscribe(
      [this](const std::shared_ptr<host::VBProject>&) { ClearResults(); }));
  projectSubscriptions_.push_back(prjs_->ItemRemoved().Subscribe(
      [this](const std::shared_ptr<host::VBProject>&) { ClearResults(); }));
  projectSubscriptions_.push_back(prjs_->ItemRenamed().Subscribe(
      [this](const std::shared_ptr<host::VBProject>&, const std::string&) { ClearResults(); }));
}

void udUI::ReleaseIde() {
  SetPrjs(nullptr);
  vbInstance_.reset();
  connect_.reset();
}

void udUI::SearchFor(std::string text) {
  combo1_.SetText(std::move(text));
  SearchProjects(combo1_.Text());
}

void udUI::ExpandAll(search::Node* node, bool bMode) {
  search::ExpandAll(node, bMode);
}

bool udUI::TreeCommandEnabled(TreeCommand command) const {
  const search::Node* selected = treeView1_.SelectedItem();
  switch (command) {
    case TreeCommand::Copy:
      return selected != nullptr;
    case TreeCommand::CopyAllResults:
      return treeView1_.Nodes().Root() != nullptr;
    case TreeCommand::ExpandAll:
    case TreeCommand::CollapseAll:
      return selected != nullptr && selected->Child() != nullptr;
  }
  return false;
}

void udUI::RunTreeCommand(TreeCommand command) {
  if (!TreeCommandEnabled(command)) {
    return;
  }
  switch (command) {
    case TreeCommand::Copy:
      platform_->SetClipboardText(std::string(treeView1_.SelectedItem()->Text()));
      break;
    case TreeCommand::CopyAllResults:
      platform_->SetClipboardText(search::TreeText(treeView1_.Nodes()));
      break;
    case TreeCommand::ExpandAll:
      ExpandSelected(true);
      break;
    case TreeCommand::CollapseAll:
      ExpandSelected(false);
      break;
  }
}

std::vector<Control*> udUI::Controls() {
  return {&cmdSearch_,       &cmdExpand_,        &cmdCollapse_,     &chWholeWord_, &chMatchCase_,
          &chPatternSearch_, &chShowProcedures_, &cmdClearHistory_, &combo1_,      &treeView1_};
}

void udUI::Resize(std::int32_t scaleWidth, std::int32_t scaleHeight) {
  scaleWidth_ = scaleWidth;
  scaleHeight_ = scaleHeight;
  Layout();
}

void udUI::Shown() {
  Layout();
}

void udUI::Terminate() {
  SetPrjs(nullptr);
}

void udUI::Layout() {
  const std::int32_t width = scaleWidth_;
  combo1_.Move(0, kSearchBoxTop, width);
  const Rect& box = combo1_.Place();
  const std::int32_t treeTop = box.top + box.height + kTreeGap;
  // Compared in single precision, as the container's sizes are.
  const float room = static_cast<float>(scaleHeight_) - static_cast<float>(treeTop);
  if (room > 0) {
    treeView1_.Move(0, treeTop, width, scaleHeight_ - treeTop);
  }
}

void udUI::SearchProjects(std::string text) {
  search::ResultTree& tree = treeView1_.Nodes();
  tree.Clear();
  if (text.empty()) {
    platform_->Beep();
    return;
  }
  // Shown until the search ends, on every path.
  const host::BusyPointer busy(*platform_);
  {
    // Selecting the new entry changes the box's text; the tree is empty already. text is a
    // copy: the box's text changes meanwhile.
    const FlagGuard updating(bUpdatingHistory_);
    AddToSearchHistory(combo1_, *settings_, text);
  }
  const search::SearchOptions options =
      OptionsOf(chWholeWord_, chMatchCase_, chPatternSearch_, chShowProcedures_);
  search::SearchIntoTree(host::Required(host::Required(vbInstance_).VBProjects()), text, options,
                         tree);
  treeView1_.SetFocus();
}

void udUI::ExpandSelected(bool bMode) {
  {
    const RedrawSuspension redraw(*platform_, [this] { return treeView1_.HWnd(); });
    ExpandAll(treeView1_.SelectedItem(), bMode);
    if (search::Node* selected = treeView1_.SelectedItem()) {
      selected->EnsureVisible();
    }
  }
  treeView1_.SetFocus();
}

void udUI::ClearHistory() {
  {
    // The text changes below are the box's own; they must not empty the tree.
    const FlagGuard clearing(bClearingHistory_);
    const std::string text = combo1_.Text();
    while (combo1_.ListCount() > 0) {
      combo1_.RemoveItem(0);
    }
    combo1_.SetText(text);
  }
  DeleteStoredHistory(*settings_);
  FocusSearchBox();
}

void udUI::OnTextChange() {
  if (!bClearingHistory_ && !bUpdatingHistory_) {
    ClearResults();
  }
}

void udUI::OnKeyPress(std::int16_t& code) {
  if (code == kEnter) {
    code = 0;
    SearchProjects(combo1_.Text());
  }
}

void udUI::OnNodeClick(search::Node& node) {
  switch (NavigateToHit(node, vbInstance_, *platform_)) {
    case search::HitJump::Selected:
      // The code pane took the focus.
      focus_.Leave();
      break;
    case search::HitJump::CodeChanged:
      search::MarkCodeChanged(treeView1_.Nodes(), node);
      break;
    case search::HitJump::NotAHit:
      break;
  }
}

void udUI::OnToggleClick(ToggleButton& toggle, const char* key) {
  StoreToggle(*settings_, key, toggle);
  FocusSearchBox();
}

void udUI::FocusSearchBox() {
  if (combo1_.Visible()) {
    combo1_.SetFocus();
  }
}

void udUI::ClearResults() {
  treeView1_.Nodes().Clear();
}

}  // namespace tessaly::finder
