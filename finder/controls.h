#pragma once

// The controls of the finder document as models: each holds what the real control shows and
// raises the notifications the real control raises, whether the user or code changes it. A view
// draws them and feeds the user's input back; tests drive them directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/ide.h"
#include "host/signal.h"
#include "search/result_tree.h"

namespace tessaly::finder {

class Control;

// Which of the document's controls has the keyboard focus, if any. The focus leaves the document
// when another window (a code pane) takes it.
class Focus {
 public:
  Control* Current() const { return current_; }
  void MoveTo(Control* control);
  // The focus went to a window outside the document.
  void Leave() { MoveTo(nullptr); }

  host::Signal<Control*>& Changed() { return changed_; }

 private:
  Control* current_ = nullptr;
  host::Signal<Control*> changed_;
};

enum class ControlKind { CommandButton, CheckBox, ComboBox, TreeView };

// Place and size in twips, relative to the document's top-left corner.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What a control looks like at design time.
struct ControlDesign {
  std::string name;
  ControlKind kind = ControlKind::CommandButton;
  Rect place;
  std::string caption;  // empty: none
  std::string toolTip;  // empty: none
  std::string picture;  // the name of the control's picture; empty: none
  std::int32_t tabIndex = 0;
};

class Control {
 public:
  Control(ControlDesign design, Focus& focus);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  const std::string& Name() const { return design_.name; }
  ControlKind Kind() const { return design_.kind; }
  const Rect& Place() const { return place_; }
  const std::string& Caption() const { return design_.caption; }
  const std::string& ToolTip() const { return design_.toolTip; }
  const std::string& Picture() const { return design_.picture; }
  std::int32_t TabIndex() const { return design_.tabIndex; }

  // Moves the control; without a height the height stays.
  void Move(std::int32_t left, std::int32_t top, std::int32_t width,
            std::optional<std::int32_t> height = std::nullopt);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // Gives the control the keyboard focus. Like the real control, one that is not visible cannot
  // take it: base::Error("Invalid procedure call or argument").
  void SetFocus();
  bool HasFocus() const { return focus_.Current() == this; }

  // Raised after the place, the visibility or the control's own state changed (for the view).
  host::Signal<>& Changed() { return changed_; }

 protected:
  void RaiseChanged() const { changed_.Raise(); }

 private:
  ControlDesign design_;
  Focus& focus_;
  Rect place_;
  bool visible_ = true;
  host::Signal<> changed_;
};

// A graphical command button: a click is its one notification.
class CommandButton : public Control {
 public:
  using Control::Control;

  // The user clicks the button.
  void Click() { click_.Raise(); }
  host::Signal<>& Clicked() { return click_; }

 private:
  host::Signal<> click_;
};

// A graphical check box, drawn as a toggle button. Its state is 0 off, 1 on, 2 the third state;
// only 1 counts as on.
class ToggleButton : public Control {
 public:
  using Control::Control;

  std::int32_t Value() const { return value_; }
  bool IsOn() const { return value_ == 1; }
  // Sets the state from code; raises no click.
  void SetValue(std::int32_t value);

  // The user clicks the toggle: on becomes off, off and the third state become on (as an
  // automatic check box does); then Click is raised with the new state in place.
  void Click();
  host::Signal<>& Clicked() { return click_; }

 private:
  std::int32_t value_ = 0;
  host::Signal<> click_;
};

// An editable combo box: a text field with a drop-down list of entries. Every change of the text
// raises Change, also those that code makes by setting the text, selecting an entry, removing the
// selected entry or clearing the list. Key presses raise KeyPress first; a handler that sets the
// code to 0 keeps the key from the box.
class ComboBox : public Control {
 public:
  using Control::Control;

  const std::vector<std::string>& Entries() const { return entries_; }
  std::int32_t ListCount() const { return static_cast<std::int32_t>(entries_.size()); }
  const std::string& Text() const { return text_; }
  // The selected entry, or -1 when the text is not one picked from the list.
  std::int32_t ListIndex() const { return listIndex_; }

  // Inserts an entry at index (the end when none); the text stays.
  void AddItem(std::string entry, std::optional<std::int32_t> index = std::nullopt);
  // Removes the entry at index; removing the selected entry empties the text.
  void RemoveItem(std::int32_t index);
  // Removes every entry and empties the text.
  void Clear();
  // Selects the entry at index (-1: none); the text becomes the entry's.
  void SetListIndex(std::int32_t index);
  // Sets the text from code; no entry is selected afterwards.
  void SetText(std::string text);

  // The user's input. RaiseKeyPress raises KeyPress and returns the code as the handlers left it
  // (0: swallowed); EditText is the text after the user's edit. Type does both for each character
  // of chars, as typing at the end of the text would: a printable character is appended,
  // backspace (8) removes the last one, other codes do not change the text.
  std::int16_t RaiseKeyPress(std::int16_t code);
  void EditText(std::string text);
  void Type(std::string_view chars);
  // The user picks an entry from the drop-down list.
  void PickEntry(std::int32_t index) { SetListIndex(index); }

  host::Signal<>& Change() { return change_; }
  host::Signal<std::int16_t&>& KeyPress() { return keyPress_; }

 private:
  void ReplaceText(std::string text);

  std::vector<std::string> entries_;
  std::string text_;
  std::int32_t listIndex_ = -1;
  host::Signal<> change_;
  host::Signal<std::int16_t&> keyPress_;
};

// The tree view that shows the result tree: its nodes, the selected node, its window handle and
// the NodeClick notification; Expand and Collapse are the tree's own (ResultTree).
class TreeView : public Control {
 public:
  TreeView(ControlDesign design, Focus& focus);

  search::ResultTree& Nodes() { return nodes_; }
  const search::ResultTree& Nodes() const { return nodes_; }

  // The selected node, or nullptr; a clear of the tree drops the selection.
  search::Node* SelectedItem() const { return selected_; }
  // Selects a node from code (nullptr: none); raises no click.
  void Select(search::Node* node);
  // The user clicks a node: it becomes the selected node, then NodeClick is raised.
  void ClickNode(search::Node& node);
  host::Signal<search::Node&>& NodeClick() { return nodeClick_; }

  // The window handle of the real tree control, which the view sets; 0 while there is none.
  host::WindowHandle HWnd() const { return hWnd_; }
  void SetHWnd(host::WindowHandle hWnd) { hWnd_ = hWnd; }

 private:
  search::ResultTree nodes_;
  search::Node* selected_ = nullptr;
  host::WindowHandle hWnd_ = 0;
  host::Signal<search::Node&> nodeClick_;
  host::Subscription clearedSubscription_;
};

// The image list of the result tree: 20 keyed pictures of 16 by 16 pixels, in a fixed order.
class ImageList {
 public:
  ImageList();

  const std::vector<std::string>& Keys() const { return keys_; }
  // The 1-based number of the picture with that key, or 0 when there is none.
  std::int32_t IndexOf(std::string_view key) const;
  static constexpr std::int32_t kImageWidth = 16;
  static constexpr std::int32_t kImageHeight = 16;

 private:
  std::vector<std::string> keys_;
};

}  // namespace tessaly::finder
