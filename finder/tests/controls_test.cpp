#include "finder/controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace tessaly::finder {
namespace {

class ComboBoxTest : public ::testing::Test {
 protected:
  ComboBoxTest() {
    changes = box.Change().Subscribe([this] { seen.push_back(box.Text()); });
  }

  Focus focus;
  ComboBox box{{"Combo1", ControlKind::ComboBox, {0, 360, 1935, 315}, {}, {}, {}, 2}, focus};
  std::vector<std::string> seen;  // the text at every Change
  host::Subscription changes;
};

TEST_F(ComboBoxTest, EveryTextChangeRaisesChangeWhoeverMakesIt) {
  box.SetText("a");
  box.AddItem("one");
  box.AddItem("zero", 0);
  box.SetListIndex(1);      // "one"
  box.SetListIndex(1);      // the same text: no change
  box.AddItem("first", 0);  // the selection moves along
  EXPECT_EQ(box.ListIndex(), 2);
  box.RemoveItem(0);  // another entry: the text stays
  EXPECT_EQ(box.Text(), "one");
  box.RemoveItem(1);  // the selected entry: the text goes with it
  EXPECT_EQ(box.ListIndex(), -1);
  box.SetText("b");
  box.Clear();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "one", "", "b", ""}));
  EXPECT_TRUE(box.Entries().empty());
}

TEST_F(ComboBoxTest, KeyPressComesFirstAndASwallowedKeyInsertsNothing) {
  std::vector<int> keys;
  auto sub = box.KeyPress().Subscribe([&](std::int16_t& code) {
    keys.push_back(code);
    if (code == 'q') {
      code = 0;
    } else if (code == 'u') {
      code = 'U';
    }
  });
  box.Type("aqu\bb\r");
  EXPECT_EQ(keys, (std::vector<int>{'a', 'q', 'u', 8, 'b', 13}));
  EXPECT_EQ(box.Text(), "ab");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "aU", "a", "ab"}));
  EXPECT_EQ(box.RaiseKeyPress('q'), 0);
  EXPECT_EQ(box.RaiseKeyPress('z'), 'z');
}

TEST_F(ComboBoxTest, BadIndexesAreRefused) {
  box.AddItem("one");
  EXPECT_THROW(box.RemoveItem(1), base::Error);
  EXPECT_THROW(box.AddItem("x", 3), base::Error);
  EXPECT_THROW(box.SetListIndex(-2), base::Error);
  EXPECT_THROW(box.SetListIndex(1), base::Error);
  EXPECT_EQ(box.Entries(), std::vector<std::string>{"one"});
}

TEST(FocusTest, OnlyAVisibleControlTakesTheFocusAndHidingDropsIt) {
  Focus focus;
  CommandButton a({"a", ControlKind::CommandButton, {}, {}, {}, {}, 1}, focus);
  CommandButton b({"b", ControlKind::CommandButton, {}, {}, {}, {}, 2}, focus);
  a.SetFocus();
  EXPECT_TRUE(a.HasFocus());
  b.SetVisible(false);
  EXPECT_THROW(b.SetFocus(), base::Error);
  EXPECT_TRUE(a.HasFocus());
  a.SetVisible(false);
  EXPECT_EQ(focus.Current(), nullptr);
}

TEST(ToggleButtonTest, ClicksFlipTheStateBeforeTheNotification) {
  Focus focus;
  ToggleButton toggle({"t", ControlKind::CheckBox, {}, "Ab", {}, {}, 4}, focus);
  std::vector<int> states;
  auto sub = toggle.Clicked().Subscribe([&] { states.push_back(toggle.Value()); });
  toggle.Click();
  toggle.Click();
  toggle.SetValue(2);  // from code: no click
  EXPECT_FALSE(toggle.IsOn());
  toggle.Click();
  EXPECT_EQ(states, (std::vector<int>{1, 0, 1}));
  EXPECT_THROW(toggle.SetValue(3), base::Error);
}

TEST(TreeViewTest, AClickSelectsThenNotifiesAndAClearDropsTheSelection) {
  Focus focus;
  TreeView view({"TreeView1", ControlKind::TreeView, {}, {}, {}, {}, 0}, focus);
  search::Node& node = view.Nodes().Add("k", "text", "Info");
  search::Node* clicked = nullptr;
  search::Node* selectedAtClick = nullptr;
  auto sub = view.NodeClick().Subscribe([&](search::Node& n) {
    clicked = &n;
    selectedAtClick = view.SelectedItem();
  });
  view.ClickNode(node);
  EXPECT_EQ(clicked, &node);
  EXPECT_EQ(selectedAtClick, &node);
  view.Nodes().Clear();
  EXPECT_EQ(view.SelectedItem(), nullptr);
}

}  // namespace
}  // namespace tessaly::finder
