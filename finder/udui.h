#pragma once

// The finder document: the content of the tool window. It owns its controls as models and ties
// their notifications, the window's own (initialise, resize, show, terminate) and the project
// collection's to the search, the hit navigation, the expanding and collapsing, the options and
// the history. A view renders the controls and feeds the user's input back to them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "finder/controls.h"
#include "finder/tree_menu.h"
#include "host/ide.h"
#include "host/platform.h"
#include "host/settings.h"
#include "host/signal.h"
#include "search/result_tree.h"

namespace tessaly::finder {

class udUI : public host::Object {  // NOLINT(readability-identifier-naming): the class's COM name
 public:
  // Makes the controls at their design places and initialises the document: minimum size, the
  // search history, then the four toggles from the store. A failure of the store travels out.
  udUI(std::shared_ptr<host::SettingsStore> settings, std::shared_ptr<host::Platform> platform);
  udUI(const udUI&) = delete;
  udUI& operator=(const udUI&) = delete;
  ~udUI() override;

  // The IDE's root object, used by the search and by navigation; set each time the window shows.
  std::shared_ptr<host::VBE> VBInstance() const { return vbInstance_; }
  void SetVBInstance(std::shared_ptr<host::VBE> vbe) { vbInstance_ = std::move(vbe); }
  // The add-in object; held, never read.
  std::weak_ptr<host::Object> Connect() const { return connect_; }
  void SetConnect(std::weak_ptr<host::Object> connect) { connect_ = std::move(connect); }
  // The project collection: while set, adding, removing or renaming a project clears the result
  // tree. Setting another collection moves the subscription; nullptr ends it.
  std::shared_ptr<host::VBProjects> Prjs() const { return prjs_; }
  void SetPrjs(std::shared_ptr<host::VBProjects> prjs);

  // Lets go of the IDE (VBInstance, the project collection and its notifications) and of the
  // add-in: on the add-in's disconnection and when the container closes the document, so that the
  // document keeps no IDE alive that holds its window. The next Show hands them back.
  void ReleaseIde();

  // Puts text into the search box and searches for it with the current toggles, as Enter in the
  // box does. A failure of the search travels to the caller.
  void SearchFor(std::string text);

  // Expands (bMode true) or collapses node and every node below it; nullptr does nothing.
  void ExpandAll(search::Node* node, bool bMode);

  // The result tree's context menu. Copy puts the selected node's text on the clipboard (a hit's
  // line as the tree shows it), Copy All Results the whole tree as text (search/tree_text.h),
  // Expand All and Collapse All do what the Expand and Collapse buttons do. A command that has
  // nothing to work on (no node selected, an empty tree, a node without children) is disabled
  // and does nothing when run. A failure of the clipboard travels to the caller.
  bool TreeCommandEnabled(TreeCommand command) const;
  void RunTreeCommand(TreeCommand command);

  // The controls.
  CommandButton& cmdSearch() { return cmdSearch_; }
  CommandButton& cmdExpand() { return cmdExpand_; }
  CommandButton& cmdCollapse() { return cmdCollapse_; }
  ToggleButton& chWholeWord() { return chWholeWord_; }
  ToggleButton& chMatchCase() { return chMatchCase_; }
  ToggleButton& chPatternSearch() { return chPatternSearch_; }
  ToggleButton& chShowProcedures() { return chShowProcedures_; }
  CommandButton& cmdClearHistory() { return cmdClearHistory_; }
  ComboBox& Combo1() { return combo1_; }
  TreeView& TreeView1() { return treeView1_; }
  const ImageList& ImageList1() const { return imageList1_; }
  // Every shown control, in the order of the table above (buttons, toggles, box, tree).
  std::vector<Control*> Controls();
  // The keyboard focus among the document's controls.
  Focus& KeyboardFocus() { return focus_; }

  // The window's sizes in twips: the minimum below which the container scrolls instead of
  // shrinking the document, and the inner size the layout follows.
  std::int32_t MinWidth() const { return minWidth_; }
  std::int32_t MinHeight() const { return minHeight_; }
  std::int32_t ScaleWidth() const { return scaleWidth_; }
  std::int32_t ScaleHeight() const { return scaleHeight_; }
  static constexpr std::int32_t kDesignWidth = 5205;
  static constexpr std::int32_t kDesignHeight = 3435;

  // The container's notifications: a new inner size (ScaleWidth, ScaleHeight, as the container
  // reports it; keeping the document at its minimum size with scroll bars is the container's
  // part), the window shown, the document ending. Resize and Shown run the layout.
  void Resize(std::int32_t scaleWidth, std::int32_t scaleHeight);
  void Shown();
  void Terminate();

  // True only while Clear History removes the entries and restores the text.
  bool bClearingHistory() const { return bClearingHistory_; }

 private:
  void Initialise();
  void Layout();
  // One search for text (the box's text when it started), from the clear of the tree to the
  // focus on it, with the history update between the start and the walk.
  void SearchProjects(std::string text);
  void ExpandSelected(bool bMode);
  void ClearHistory();
  void OnTextChange();
  void OnKeyPress(std::int16_t& code);
  void OnNodeClick(search::Node& node);
  void OnToggleClick(ToggleButton& toggle, const char* key);
  void FocusSearchBox();
  void ClearResults();

  std::shared_ptr<host::SettingsStore> settings_;
  std::shared_ptr<host::Platform> platform_;
  std::shared_ptr<host::VBE> vbInstance_;
  std::weak_ptr<host::Object> connect_;
  std::shared_ptr<host::VBProjects> prjs_;
  bool bClearingHistory_ = false;
  // True only while a search puts its text into the history, which selects the new entry.
  bool bUpdatingHistory_ = false;

  std::int32_t minWidth_ = 0;
  std::int32_t minHeight_ = 0;
  std::int32_t scaleWidth_ = kDesignWidth;
  std::int32_t scaleHeight_ = kDesignHeight;

  Focus focus_;
  CommandButton cmdSearch_;
  CommandButton cmdExpand_;
  CommandButton cmdCollapse_;
  ToggleButton chWholeWord_;
  ToggleButton chMatchCase_;
  ToggleButton chPatternSearch_;
  ToggleButton chShowProcedures_;
  CommandButton cmdClearHistory_;
  ComboBox combo1_;
  TreeView treeView1_;
  ImageList imageList1_;

  // Declared last, so they end before the controls and the collection they listen to.
  std::vector<host::Subscription> controlSubscriptions_;
  std::vector<host::Subscription> projectSubscriptions_;
};

}  // namespace tessaly::finder
