#include "search/tree_outline.h"

#include <gtest/gtest.h>

namespace tessaly::search {
namespace {

TEST(TreeOutlineTest, EveryKindWithItsFieldsIndentedByLevel) {
  ResultTree tree;
  tree.Add("keyP", "P", "StandardExe");
  tree.Add("keyP", Relationship::Child, "keyGroupP/1", "Modules", "Close").SetTag("Group");
  tree.Add("keyGroupP/1", Relationship::Child, "keyP/M", "M", "StdModule");
  tree.Add("keyP/M", Relationship::Child, "keyP/M/A", "A", "Procedure").SetTag("Procedure");
  Node& hit =
      tree.Add("keyP/M/A", Relationship::Child, "keyP/M/1/1/1/2", "' \"q\"\t\\\x01", "Code");
  hit.SetTag("Code");
  hit.SetForeColor(kCommentColor);
  tree.Add(NodeIndex{1}, Relationship::First, std::nullopt, "1 hits found.", "Info");
  tree.Item("keyP").SetExpanded(true);

  EXPECT_EQ(RenderOutline(tree),
            "summary \"1 hits found.\" image=Info\n"
            "project \"P\" key=keyP image=StandardExe expanded\n"
            "  group \"Modules\" key=keyGroupP/1 image=Close tag=Group\n"
            "    component \"M\" key=keyP/M image=StdModule\n"
            "      procedure \"A\" key=keyP/M/A image=Procedure tag=Procedure\n"
            "        hit \"' \\\"q\\\"\\t\\\\\\x01\" key=keyP/M/1/1/1/2 image=Code tag=Code "
            "color=0x008000\n");
}

TEST(TreeOutlineTest, AnEmptyTreeIsAnEmptyOutline) {
  ResultTree tree;
  EXPECT_EQ(RenderOutline(tree), "");
}

}  // namespace
}  // namespace tessaly::search
