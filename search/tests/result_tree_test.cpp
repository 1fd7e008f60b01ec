#include "search/result_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace tessaly::search {
namespace {

// The texts of a node's children (the top level for nullptr), in order.
std::vector<std::string> ChildTexts(const ResultTree& tree, const Node* parent) {
  std::vector<std::string> texts;
  for (Node* n = parent != nullptr ? parent->Child() : tree.Root(); n != nullptr; n = n->Next()) {
    texts.emplace_back(n->Text());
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
  EXPECT_THROW(tree.Add("a", "again", "Info"), base::Error);
  EXPECT_THROW(tree.Add("a", Relationship::Child, "a", "child with the same key", "Info"),
               base::Error);
  EXPECT_THROW(tree.Add("missing", Relationship::Child, "b", "B", "Info"), base::Error);
  EXPECT_THROW(tree.Add(NodeIndex{9}, Relationship::First, std::nullopt, "S", "Info"), base::Error);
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
      EXPECT_THROW(tree.Add(keyOf(i / 2), "again", "Info"), base::Error) << i;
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
  EXPECT_THROW(tree.Item(""), base::Error);
}

TEST(ResultTree, ItemLookUpOfMissingKeyFails) {
  ResultTree tree;
  EXPECT_THROW(tree.Item("nothing"), base::Error);
}

// Records the tree's expand and collapse notifications as "+text" and "-text".
struct ExpandRecorder {
  explicit ExpandRecorder(ResultTree& tree)
      : onExpand(tree.Expand().Subscribe(
            [this](Node& n) { events.push_back("+" + std::string(n.Text())); })),
        onCollapse(tree.Collapse().Subscribe(
            [this](Node& n) { events.push_back("-" + std::string(n.Text())); })) {}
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
  auto onScroll =
      tree.ScrollIntoView().Subscribe([&](Node& n) { scrolled.emplace_back(n.Text()); });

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

TEST(ResultTree, SiblingsReadTheSameBothWaysAfterEveryKindOfInsertion) {
  ResultTree tree;
  tree.Add("p", "P", "Info");
  tree.Add("p", Relationship::Child, "c", "C", "Info");
  tree.Add("c", Relationship::First, "a", "A", "Info");         // before the only one
  tree.Add("c", Relationship::Last, "e", "E", "Info");          // after the last
  tree.Add("a", Relationship::Next, "b", "B", "Info");          // in the middle
  tree.Add("e", Relationship::Previous, "d", "D", "Info");      // before the last
  tree.Add("a", Relationship::Previous, "start", "0", "Info");  // before the first
  tree.Add("e", Relationship::Next, "end", "F", "Info");        // after the last, by Next
  const Node& parent = tree.Item("p");
  const std::vector<std::string> forwards = ChildTexts(tree, &parent);
  EXPECT_EQ(forwards, (std::vector<std::string>{"0", "A", "B", "C", "D", "E", "F"}));
  std::vector<std::string> backwards;
  const Node* last = parent.Child();
  while (last->Next() != nullptr) {
    last = last->Next();
  }
  for (const Node* n = last; n != nullptr; n = n->Previous()) {
    backwards.insert(backwards.begin(), std::string(n->Text()));
  }
  EXPECT_EQ(backwards, forwards);
  EXPECT_EQ(parent.Children(), 7);
  EXPECT_EQ(tree.Root()->Previous(), nullptr);
}

// A tree with a project and a component node, as the search makes them, for hits.
struct HitTree {
  HitTree() {
    tree.Add("keyP", "P", "StandardExe");
    component = &tree.Add("keyP", Relationship::Child, "keyP/Module1", "Module1", "Module");
    procedure =
        &tree.Add(*component, Relationship::Child, "keyP/Module1/Main", "Main", "Procedure");
    line = tree.KeepText("x = 1 ' the line");
  }
  ResultTree tree;
  Node* component;
  Node* procedure;
  SharedText line;
};

TEST(ResultTreeHits, AHitsKeyIsItsOwnersKeyAndItsPositions) {
  HitTree t;
  int added = 0;
  int changed = 0;
  auto onAdd = t.tree.NodeAdded().Subscribe([&](Node&) { ++added; });
  auto onChange = t.tree.NodeChanged().Subscribe([&](Node&) { ++changed; });
  struct Case {
    host::FindRange range;
    const char* key;
  };
  const Case cases[] = {
      {{1, 1, 1, 2}, "keyP/Module1/1/1/1/2"},
      {{65534, 1000, 65535, 3}, "keyP/Module1/65534/1000/65535/3"},
      {{-1, 0, 2147483647, -2147483647 - 1}, "keyP/Module1/-1/0/2147483647/-2147483648"},
  };
  for (const Case& c : cases) {
    const Node& hit = t.tree.AddHit(*t.procedure, *t.component, c.range, t.line,
                                    HitLook{"Code", "Code", kCommentColor});
    EXPECT_EQ(hit.Key(), c.key);
    EXPECT_EQ(hit.HitRange(), std::optional<host::FindRange>(c.range));
    EXPECT_EQ(t.tree.Find(c.key), &hit) << c.key;
    EXPECT_EQ(hit.Parent(), t.procedure);
    EXPECT_EQ(hit.Text(), "x = 1 ' the line");
    EXPECT_EQ(hit.Image(), "Code");
    EXPECT_EQ(hit.Tag(), "Code");
    EXPECT_EQ(hit.ForeColor(), std::optional<Color>(kCommentColor));
  }
  EXPECT_EQ(added, 3);
  EXPECT_EQ(changed, 0);  // made as they look: nothing to tell the view afterwards
  EXPECT_EQ(t.component->HitRange(), std::nullopt);  // not a hit
  const Node& plain = t.tree.AddHit(*t.component, *t.component, {2, 1, 2, 2}, t.line,
                                    HitLook{"Code", "Code", std::nullopt});
  EXPECT_EQ(plain.ForeColor(), std::nullopt);
  EXPECT_EQ(t.tree.Find("keyP/Module1/2/1/2"), nullptr);
  EXPECT_EQ(t.tree.Find("keyP/Module1/2/1/2/2/"), nullptr);
  EXPECT_EQ(t.tree.Find("keyP/Module1/02/1/2/2"), nullptr);
}

TEST(ResultTreeHits, HitKeysAndOtherKeysAreOneSetOfUniqueKeys) {
  HitTree t;
  const HitLook look{"Code", "Code", std::nullopt};
  t.tree.AddHit(*t.component, *t.component, {3, 4, 3, 5}, t.line, look);
  const NodeIndex count = t.tree.Count();
  // The same hit again, the same key as text, and a hit whose key another node has.
  EXPECT_THROW(t.tree.AddHit(*t.procedure, *t.component, {3, 4, 3, 5}, t.line, look), base::Error);
  EXPECT_THROW(t.tree.Add(*t.component, Relationship::Child, "keyP/Module1/3/4/3/5", "x", "Code"),
               base::Error);
  t.tree.Add(*t.component, Relationship::Child, "keyP/Module1/7/1/7/2", "as text", "Code");
  EXPECT_THROW(t.tree.AddHit(*t.component, *t.component, {7, 1, 7, 2}, t.line, look), base::Error);
  // A node without a key owns no hit key.
  Node& keyless = t.tree.Add(std::nullopt, "none", "Info");
  EXPECT_THROW(t.tree.AddHit(keyless, keyless, {1, 1, 1, 2}, t.line, look), base::Error);
  EXPECT_EQ(t.tree.Count(), count + 2);
  // The key of another owner with the same positions is another key.
  const Node& other = t.tree.AddHit(*t.procedure, *t.procedure, {3, 4, 3, 5}, t.line, look);
  EXPECT_EQ(other.Key(), "keyP/Module1/Main/3/4/3/5");
  EXPECT_EQ(t.tree.Item("keyP/Module1/3/4/3/5").Parent(), t.component);
}

TEST(ResultTreeHits, HitsInAnyOrderAndFromSeveralOwnersStayUnique) {
  HitTree t;
  const HitLook look{"Code", "Code", std::nullopt};
  const auto add = [&](Node& owner, std::int32_t line) -> Node& {
    return t.tree.AddHit(owner, owner, {line, 1, line, 2}, t.line, look);
  };
  add(*t.component, 5);
  add(*t.procedure, 1);
  add(*t.component, 3);
  add(*t.component, 4);
  EXPECT_THROW(add(*t.component, 5), base::Error);
  EXPECT_THROW(add(*t.component, 3), base::Error);
  add(*t.component, 6);
  EXPECT_THROW(add(*t.procedure, 1), base::Error);
  add(*t.procedure, 2);
  for (const std::int32_t line : {3, 4, 5, 6}) {
    const std::string key =
        "keyP/Module1/" + std::to_string(line) + "/1/" + std::to_string(line) + "/2";
    EXPECT_EQ(t.tree.Item(key).Parent(), t.component) << key;
  }
  EXPECT_EQ(t.tree.Item("keyP/Module1/Main/2/1/2/2").Parent(), t.procedure);
  EXPECT_EQ(t.tree.Find("keyP/Module1/7/1/7/2"), nullptr);
  EXPECT_EQ(t.tree.Find("keyP/Module2/3/1/3/2"), nullptr);
}

TEST(ResultTreeHits, HitsOnOneLineShareItsTextAndAClearEndsThem) {
  HitTree t;
  const HitLook look{"Code", "Code", std::nullopt};
  for (std::int32_t column = 1; column <= 5000; ++column) {
    t.tree.AddHit(*t.component, *t.component, {9, column, 9, column + 1}, t.line, look);
  }
  EXPECT_EQ(t.tree.Item("keyP/Module1/9/4321/9/4322").Text(), "x = 1 ' the line");
  EXPECT_EQ(t.tree.Item(t.tree.Count()).Key(), "keyP/Module1/9/5000/9/5001");
  t.tree.Clear();
  EXPECT_EQ(t.tree.Find("keyP/Module1/9/1/9/2"), nullptr);
  Node& again = t.tree.Add("keyP/Module1", "Module1", "Module");
  EXPECT_EQ(t.tree.AddHit(again, again, {1, 1, 1, 2}, t.tree.KeepText("y"), look).Key(),
            "keyP/Module1/1/1/1/2");
}

}  // namespace
}  // namespace tessaly::search
