#include "search/expand_all.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory/testing/recording_platform.h"
#include "search/tree_outline.h"

namespace tessaly::search {
namespace {

// A tree as a search leaves it: summary, then a project with two groups, components, a procedure
// and hits; the folder pictures follow the tree's notifications as the document wires them.
class ExpandAllTest : public ::testing::Test {
 protected:
  ExpandAllTest() {
    tree.Add(std::nullopt, "3 hits found.", "Info");
    tree.Add("keyP", "P", "StandardExe");
    Group("keyGroupP/1", "Modules");
    tree.Add("keyGroupP/1", Relationship::Child, "keyP/M", "M", "StdModule");
    Tagged(tree.Add("keyP/M", Relationship::Child, "keyP/M/Main", "Main", "Procedure"),
           "Procedure");
    Tagged(tree.Add("keyP/M/Main", Relationship::Child, "keyP/M/2/1/2/2", "x", "Code"), "Code");
    Tagged(tree.Add("keyP/M", Relationship::Child, "keyP/M/9/1/9/2", "x", "Code"), "Code");
    Group("keyGroupP/0", "Forms");
    tree.Add("keyGroupP/0", Relationship::Child, "keyP/F", "F", "VBForm");
    Tagged(tree.Add("keyP/F", Relationship::Child, "keyP/F/1/1/1/2", "x", "Code"), "Code");
  }

  void Group(const std::string& key, const std::string& name) {
    Tagged(tree.Add("keyP", Relationship::Child, key, name, "Close"), "Group");
  }
  static void Tagged(Node& node, const std::string& tag) { node.SetTag(tag); }

  // Expanded flags and pictures, one line per node.
  std::string State() {
    std::string out;
    for (const Node* n :
         {&tree.Item("keyP"), &tree.Item("keyGroupP/1"), &tree.Item("keyP/M"),
          &tree.Item("keyP/M/Main"), &tree.Item("keyGroupP/0"), &tree.Item("keyP/F")}) {
      out += std::string(n->Text()) + (n->Expanded() ? " + " : " - ") + n->Image() + "\n";
    }
    return out;
  }
  ResultTree tree;
  host::Subscription expand = tree.Expand().Subscribe([](Node& n) { ShowFolderOpen(n); });
  host::Subscription collapse = tree.Collapse().Subscribe([](Node& n) { ShowFolderClosed(n); });
};

TEST_F(ExpandAllTest, ExpandingAProjectOpensEveryNodeBelowAndEveryFolder) {
  ExpandAll(&tree.Item("keyP"), true);
  EXPECT_EQ(State(),
            "P + StandardExe\nModules + Open\nM + StdModule\nMain + Procedure\n"
            "Forms + Open\nF + VBForm\n");
  EXPECT_FALSE(tree.Item("keyP/M/9/1/9/2").Expanded());  // a leaf cannot be expanded
}

TEST_F(ExpandAllTest, CollapsingAProjectClosesEveryNodeBelowSoGroupsReopenClosed) {
  ExpandAll(&tree.Item("keyP"), true);
  ExpandAll(&tree.Item("keyP"), false);
  EXPECT_EQ(State(),
            "P - StandardExe\nModules - Close\nM - StdModule\nMain - Procedure\n"
            "Forms - Close\nF - VBForm\n");
  tree.Item("keyP").SetExpanded(true);  // by hand, as the plus sign does
  EXPECT_EQ(State(),
            "P + StandardExe\nModules - Close\nM - StdModule\nMain - Procedure\n"
            "Forms - Close\nF - VBForm\n");
}

TEST_F(ExpandAllTest, CollapsingAComponentLeavesItsGroupOpen) {
  ExpandAll(&tree.Item("keyP"), true);
  ExpandAll(&tree.Item("keyP/M"), false);
  EXPECT_EQ(State(),
            "P + StandardExe\nModules + Open\nM - StdModule\nMain - Procedure\n"
            "Forms + Open\nF + VBForm\n");
}

TEST_F(ExpandAllTest, NoNodeALeafOrTheSummaryChangeNothing) {
  const std::string before = RenderOutline(tree);
  ExpandAll(nullptr, true);
  ExpandAll(tree.Root(), true);
  ExpandAll(&tree.Item("keyP/F/1/1/1/2"), true);
  EXPECT_EQ(RenderOutline(tree), before);
}

TEST_F(ExpandAllTest, OnlyGroupNodesChangeTheirPicture) {
  Node& component = tree.Item("keyP/M");
  ShowFolderOpen(component);
  EXPECT_EQ(component.Image(), "StdModule");
  Node& group = tree.Item("keyGroupP/1");
  ShowFolderOpen(group);
  EXPECT_EQ(group.Image(), "Open");
  ShowFolderClosed(group);
  EXPECT_EQ(group.Image(), "Close");
}

}  // namespace
}  // namespace tessaly::search
