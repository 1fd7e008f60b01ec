#include "search/result_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/error.h"

namespace tessaly::search {
namespace {

// The texts of a node's children (the top level for nullptr), in order.
std::vector<std::string> ChildTexts(const ResultTree& tree, const Node* parent) {
  std::vector<std::string> texts;
  for (Node* n = parent != nullptr ? parent->Child() : tree.Root(); n != nullptr; n = n->Next()) {
    texts.push_back(n->Text());
  }
  return texts;
}

TEST(ResultTree, AppendsTopLevelAndChildNodesInOrder) {
  ResultTree tree;
  Node& p1 = tree.Add("keyP1", "P1", "StandardExe");
  tree.Add("keyP2", "P2", "ActiveXDll");
  tree.Add("keyP1", Relationship::Child, "keyGroupP1/1", "Modules", "Close");
  tree.Add("keyP1", Relationship::Child, "keyGroupP1/0", "Forms", "Close");

  EXPECT_EQ(ChildTexts(tree, nullptr), (std::vector<std::string>{"P1", "P2"}));
  EXPECT_EQ(ChildTexts(tree, &p1), (std::vector<std::string>{"Modules", "Forms"}));
  EXPECT_EQ(p1.Children(), 2);
  EXPECT_EQ(p1.Child()->Parent(), &p1);
  EXPECT_EQ(p1.Child()->Next()->Next(), nullptr);
  EXPECT_EQ(p1.Parent(), nullptr);
}

TEST(ResultTree, IndexCountsInOrderOfAdditionWhateverThePlace) {
  ResultTree tree;
  Node& a = tree.Add("a", "A", "Info");
  Node& b = tree.Add("a", Relationship::Child, "b", "B", "Info");
  Node& c = tree.Add("c", "C", "Info");
  Node& first = tree.Add(NodeIndex{1}, Relationship::First, std::nullopt, "summary", "Info");

  EXPECT_EQ(a.Index(), 1);
  EXPECT_EQ(b.Index(), 2);
  EXPECT_EQ(c.Index(), 3);
  EXPECT_EQ(first.Index(), 4);
  EXPECT_EQ(&tree.Item(NodeIndex{4}), &first);
  EXPECT_EQ(ChildTexts(tree, nullptr), (std::vector<std::string>{"summary", "A", "C"}));
}

TEST(ResultTree, FirstInsertsBeforeAllSiblingsOfTheRelative) {
  ResultTree tree;
  tree.Add("p", "P", "Info");
  tree.Add("p", Relationship::Child, "x", "X", "Info");
  tree.Add("p", Relationship::Child, "y", "Y", "Info");
  tree.Add("y", Relationship::First, "w", "W", "Info");
  EXPECT_EQ(ChildTexts(tree, &tree.Item("p")), (std::vector<std::string>{"W", "X", "Y"}));
}

TEST(ResultTree, ClearEmptiesAndRestartsIndexAtOne) {
  ResultTree tree;
  tree.Add("a", "A", "Info");
  tree.Add("b", "B", "Info");
  int cleared = 0;
  auto subscription = tree.Cleared().Subscribe([&] { ++cleared; });
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(tree.Root(), nullptr);
  EXPECT_EQ(tree.Find("a"), nullptr);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(tree.Add("a", "A again", "Info").Index(), 1);
}

TEST(ResultTree, RefusesDuplicateKeysAndUnknownRelativesAddingNothing) {
  ResultTree tree;
  tree.Add("a", "A", "Info");
  EXPECT_THROW(tree.Add("a", "again", "Info"), host::HostError);
  EXPECT_THROW(tree.Add("a", Relationship::Child, "a", "child with the same key", "Info"),
               host::HostError);
  EXPECT_THROW(tree.Add("missing", Relationship::Child, "b", "B", "Info"), host::HostError);
  EXPECT_THROW(tree.Add(NodeIndex{9}, Relationship::First, std::nullopt, "S", "Info"),
               host::HostError);
  EXPECT_EQ(tree.Count(), 1);
  EXPECT_EQ(tree.Item("a").Children(), 0);
  // The next node still gets the next index: nothing was half-added.
  EXPECT_EQ(tree.Add("b", "B", "Info").Index(), 2);
}

TEST(ResultTree, EveryKeyIsFoundAndNoneTakenTwiceAsTheIndexGrows) {
  // Keys with a long common part, as a search makes them, across many growths of the index.
  ResultTree tree;
  const auto keyOf = [](int i) { return "H|Project1|Module1|" + std::to_string(i) + "|1"; };
  constexpr int kCount = 100000;
  for (int i = 0; i < kCount; ++i) {
    tree.Add(keyOf(i), "hit", "Info");
    if (i % 9973 == 0) {
      EXPECT_THROW(tree.Add(keyOf(i / 2), "again", "Info"), host::HostError) << i;
    }
  }
  ASSERT_EQ(tree.Count(), kCount);
  for (int i = 0; i < kCount; ++i) {
    const Node* node = tree.Find(keyOf(i));
    ASSERT_NE(node, nullptr) << i;
    ASSERT_EQ(node->Index(), i + 1);
  }
  EXPECT_EQ(tree.Find(keyOf(kCount)), nullptr);
  EXPECT_EQ(tree.Find("H|Project1|Module1|"), nullptr);
  tree.Clear();
  EXPECT_EQ(tree.Find(keyOf(0)), nullptr);
  EXPECT_EQ(tree.Add(keyOf(0), "hit", "Info").Index(), 1);
}

TEST(ResultTree, NodesWithoutKeyNeverClash) {
  ResultTree tree;
  Node& one = tree.Add(std::nullopt, "one", "Info");
  tree.Add(std::nullopt, "two", "Info");
  EXPECT_FALSE(one.HasKey());
  EXPECT_EQ(one.Key(), "");
  EXPECT_EQ(tree.Count(), 2);
  EXPECT_THROW(tree.Item(""), host::HostError);
}

TEST(ResultTree, ItemLookUpOfMissingKeyFails) {
  ResultTree tree;
  EXPECT_THROW(tree.Item("nothing"), host::HostError);
}

// Records the tree's expand and collapse notifications as "+text" and "-text".
struct ExpandRecorder {
  explicit ExpandRecorder(ResultTree& tree)
      : onExpand(tree.Expand().Subscribe([this](Node& n) { events.push_back("+" + n.Text()); })),
        onCollapse(
            tree.Collapse().Subscribe([this](Node& n) { events.push_back("-" + n.Text()); })) {}
  std::vector<std::string> events;
  host::Subscription onExpand;
  host::Subscription onCollapse;
};

TEST(ResultTreeExpansion, RaisesExpandAndCollapseOnEveryChangeOfState) {
  ResultTree tree;
  Node& p = tree.Add("p", "P", "Info");
  tree.Add("p", Relationship::Child, "g", "G", "Close");
  ExpandRecorder recorder(tree);

  p.SetExpanded(true);
  p.SetExpanded(true);  // already expanded: the control sends nothing
  p.SetExpanded(false);
  p.SetExpanded(false);  // already collapsed
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"+P", "-P"}));
  EXPECT_FALSE(p.Expanded());
}

TEST(ResultTreeExpansion, NodeWithoutChildrenCannotBeExpanded) {
  ResultTree tree;
  Node& leaf = tree.Add("leaf", "Leaf", "Code");
  ExpandRecorder recorder(tree);
  leaf.SetExpanded(true);
  EXPECT_FALSE(leaf.Expanded());
  EXPECT_TRUE(recorder.events.empty());
}

TEST(ResultTreeExpansion, EnsureVisibleExpandsCollapsedAncestorsOutermostFirst) {
  ResultTree tree;
  tree.Add("p", "P", "Info");
  tree.Add("p", Relationship::Child, "g", "G", "Close");
  tree.Add("g", Relationship::Child, "c", "C", "Info");
  Node& hit = tree.Add("c", Relationship::Child, "h", "H", "Code");
  tree.Item("c").SetExpanded(true);
  ExpandRecorder recorder(tree);
  std::vector<std::string> scrolled;
  auto onScroll = tree.ScrollIntoView().Subscribe([&](Node& n) { scrolled.push_back(n.Text()); });

  hit.EnsureVisible();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"+P", "+G"}));
  EXPECT_EQ(scrolled, (std::vector<std::string>{"H"}));
  EXPECT_FALSE(hit.Expanded());
}

TEST(ResultTreeExpansion, ListenerMayChangeTheNodeItIsTold) {
  // The folder pictures follow the notifications: a listener sets the image while it is raised.
  ResultTree tree;
  Node& group = tree.Add("g", "Forms", "Close");
  tree.Add("g", Relationship::Child, "c", "Form1", "VBForm");
  auto onExpand = tree.Expand().Subscribe([](Node& n) { n.SetImage("Open"); });
  group.SetExpanded(true);
  EXPECT_EQ(group.Image(), "Open");
}

TEST(ResultTree, LargeTreesKeepKeyAndIndexLookupDirect) {
  // More than 32,767 nodes: indexes and child counts must not wrap.
  ResultTree tree;
  Node& parent = tree.Add("p", "P", "Info");
  constexpr int kChildren = 70000;
  for (int i = 0; i < kChildren; ++i) {
    tree.Add("p", Relationship::Child, "k" + std::to_string(i), "n", "Code");
  }
  EXPECT_EQ(parent.Children(), kChildren);
  EXPECT_EQ(tree.Item("k69999").Index(), kChildren + 1);
  EXPECT_EQ(tree.Item(NodeIndex{kChildren + 1}).Key(), "k69999");
}

}  // namespace
}  // namespace tessaly::search
