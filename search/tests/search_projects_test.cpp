#include "search/search_projects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/failing_ide.h"
#include "search/tree_outline.h"
#include "search/tree_sink.h"

namespace tessaly::search {
namespace {

using host::memory::IdeBuilder;
using host::memory::OneModule;

// An expected outline written as a raw string that starts on the line after R"(.
std::string Block(const char* text) {
  std::string s(text);
  if (!s.empty() && s.front() == '\n') {
    s.erase(0, 1);
  }
  return s;
}

// The search into a tree of its own, as the tool window runs it.
class SearchProjectsTest : public ::testing::Test {
 protected:
  void Search(const std::string& text, const std::shared_ptr<host::VBE>& vbe) {
    tree.Clear();
    SearchIntoTree(*vbe->VBProjects(), text, options, tree);
  }
  std::string Outline() const { return RenderOutline(tree); }

  ResultTree tree;
  SearchOptions options;
};

TEST_F(SearchProjectsTest, NothingFoundGivesTheSummaryAlone) {
  Search("zzz", OneModule("Dim a As Long"));
  EXPECT_EQ(Outline(), "summary \"Search String Not Found\" image=Info\n");
}

TEST_F(SearchProjectsTest, TheOutcomeCountsTheHitsAndAnEmptyTextFindsNothing) {
  const auto vbe = OneModule("a a\r\na");
  EXPECT_EQ(SearchIntoTree(*vbe->VBProjects(), "a", options, tree).hits, 3);
  tree.Clear();
  EXPECT_EQ(SearchIntoTree(*vbe->VBProjects(), "zzz", options, tree).hits, 0);

  tree.Clear();
  EXPECT_EQ(SearchIntoTree(*vbe->VBProjects(), "", options, tree).hits, 0);
  EXPECT_EQ(tree.Count(), 0);  // not even a summary
}

// What a sink is handed, one line a call.
class RecordingSink : public HitSink {
 public:
  explicit RecordingSink(bool procedures) : procedures_(procedures) {}

  bool NeedsProcedures() const override { return procedures_; }
  void BeginComponent(const HitComponent& component) override {
    calls.push_back("begin " + component.ProjectName() + " " + std::string(component.Type().image));
  }
  void Add(const Hit& hit) override {
    calls.push_back("hit " + component(hit) + " " + std::to_string(hit.range.startLine) + ":" +
                    std::to_string(hit.range.startColumn) + "-" +
                    std::to_string(hit.range.endLine) + ":" + std::to_string(hit.range.endColumn) +
                    " [" + std::string(hit.Procedure()) + "] " + std::string(hit.Line()));
  }
  void End(const SearchOutcome& outcome) override {
    calls.push_back("end " + std::to_string(outcome.hits) + (outcome.limitReached ? " cut" : ""));
  }

  std::vector<std::string> calls;

 private:
  static std::string component(const Hit& hit) {
    return hit.component.ProjectName() + "/" + hit.component.Name();
  }
  bool procedures_;
};

TEST(SearchSink, TakesEveryComponentSearchedAndEachHitWithItsLineInTheWalksOrder) {
  const auto vbe = IdeBuilder()
                       .Project("P")
                       .Form("F", "  x = 1 ' x")
                       .Module("M", "Dim y\r\nSub A()\r\n    x\r\nEnd Sub")
                       .Procedure("A", 2, 4)
                       .Project("Q")
                       .Class("C", "nothing")
                       .Build();
  for (const bool procedures : {false, true}) {
    SCOPED_TRACE(procedures ? "with procedures" : "without");
    RecordingSink sink(procedures);
    const SearchOutcome outcome = SearchProjects(*vbe->VBProjects(), "x", {}, sink);
    const std::string a = procedures ? "[A]" : "[]";
    EXPECT_EQ(sink.calls, (std::vector<std::string>{
                              "begin P VBForm",
                              "hit P/F 1:3-1:4 []   x = 1 ' x",
                              "hit P/F 1:11-1:12 []   x = 1 ' x",
                              "begin P StdModule",
                              "hit P/M 3:5-3:6 " + a + "     x",
                              "begin Q ClassModule",
                              "end 3",
                          }));
    EXPECT_EQ(outcome.hits, 3);
  }

  // At the limit the hit after the last is not handed on, and End says so.
  RecordingSink cut(false);
  EXPECT_TRUE(
      SearchProjects(*vbe->VBProjects(), "x", {}, cut, SearchLimits{2, nullptr}).limitReached);
  EXPECT_EQ(cut.calls.size(), 5U);
  EXPECT_EQ(cut.calls.back(), "end 2 cut");

  // An empty text: nothing at all.
  RecordingSink empty(false);
  SearchProjects(*vbe->VBProjects(), "", {}, empty);
  EXPECT_TRUE(empty.calls.empty());
}

TEST_F(SearchProjectsTest, SpacesAloneAreSearchedLikeAnyText) {
  Search("  ", OneModule("a  b"));
  EXPECT_EQ(Outline(), Block(R"--(
summary "1 hits found." image=Info
project "Project1" key=keyProject1 image=StandardExe
  group "Modules" key=keyGroupProject1/1 image=Close tag=Group
    component "Module1" key=keyProject1/Module1 image=StdModule
      hit "a  b" key=keyProject1/Module1/1/2/1/4 image=Code tag=Code
)--"));
}

TEST_F(SearchProjectsTest, HitsOnOneLineOverlapsCommentsAndLeadingSpaces) {
  const auto vbe = OneModule(
      "x = aa: y = aa\r\n"
      "aaaa\r\n"
      "    ' aa in a comment\r\n"
      "z = 1 ' aa after code\r\n"
      "Rem aa\r\n"
      "    \taa");
  Search("aa", vbe);
  EXPECT_EQ(Outline(), Block(R"--(
summary "9 hits found." image=Info
project "Project1" key=keyProject1 image=StandardExe
  group "Modules" key=keyGroupProject1/1 image=Close tag=Group
    component "Module1" key=keyProject1/Module1 image=StdModule
      hit "x = aa: y = aa" key=keyProject1/Module1/1/5/1/7 image=Code tag=Code
      hit "x = aa: y = aa" key=keyProject1/Module1/1/13/1/15 image=Code tag=Code
      hit "aaaa" key=keyProject1/Module1/2/1/2/3 image=Code tag=Code
      hit "aaaa" key=keyProject1/Module1/2/2/2/4 image=Code tag=Code
      hit "aaaa" key=keyProject1/Module1/2/3/2/5 image=Code tag=Code
      hit "' aa in a comment" key=keyProject1/Module1/3/7/3/9 image=Code tag=Code color=0x008000
      hit "z = 1 ' aa after code" key=keyProject1/Module1/4/9/4/11 image=Code tag=Code
      hit "Rem aa" key=keyProject1/Module1/5/5/5/7 image=Code tag=Code
      hit "\taa" key=keyProject1/Module1/6/6/6/8 image=Code tag=Code
)--"));
}

TEST_F(SearchProjectsTest, ProjectsGroupsAndComponentsInTheHostsOrder) {
  const auto vbe = IdeBuilder()
                       .Project("Alpha", host::kActiveXDll)
                       .Module("Helpers", "' nothing here")
                       .Module("Util", "Call Go")
                       .Form("frmMain", "Go")
                       .Class("CThing", "Sub Go()")
                       .Component("Res", host::kResFile, "Go")
                       .Component("Readme", host::kRelatedDocument, "Go")
                       .Component("Odd", 42, "Go")
                       .ComponentWithoutCode("Designer", host::kActiveXDesigner)
                       .Project("Empty")
                       .Module("Module1", "nothing")
                       .Project("Beta", host::kActiveXControl)
                       .Component("ctlBox", host::kUserControl, "Go")
                       .Component("pgBox", host::kPropPage, "Go")
                       .Component("docBox", host::kDocObject, "Go")
                       .Component("dsgBox", host::kActiveXDesigner, "Go")
                       .Component("mdiMain", host::kVBMDIForm, "Go")
                       .Component("msfBox", host::kMSForm, "Go")
                       .Build();
  Search("Go", vbe);
  EXPECT_EQ(Outline(), Block(R"--(
summary "9 hits found." image=Info
project "Alpha" key=keyAlpha image=ActiveXDll
  group "Modules" key=keyGroupAlpha/1 image=Close tag=Group
    component "Util" key=keyAlpha/Util image=StdModule
      hit "Call Go" key=keyAlpha/Util/1/6/1/8 image=Code tag=Code
  group "Forms" key=keyGroupAlpha/0 image=Close tag=Group
    component "frmMain" key=keyAlpha/frmMain image=VBForm
      hit "Go" key=keyAlpha/frmMain/1/1/1/3 image=Code tag=Code
  group "Class Modules" key=keyGroupAlpha/2 image=Close tag=Group
    component "CThing" key=keyAlpha/CThing image=ClassModule
      hit "Sub Go()" key=keyAlpha/CThing/1/5/1/7 image=Code tag=Code
project "Beta" key=keyBeta image=ActiveXControl
  group "User Controls" key=keyGroupBeta/3 image=Close tag=Group
    component "ctlBox" key=keyBeta/ctlBox image=UserControl
      hit "Go" key=keyBeta/ctlBox/1/1/1/3 image=Code tag=Code
  group "Property Pages" key=keyGroupBeta/4 image=Close tag=Group
    component "pgBox" key=keyBeta/pgBox image=PropPage
      hit "Go" key=keyBeta/pgBox/1/1/1/3 image=Code tag=Code
  group "User Documents" key=keyGroupBeta/6 image=Close tag=Group
    component "docBox" key=keyBeta/docBox image=DocObject
      hit "Go" key=keyBeta/docBox/1/1/1/3 image=Code tag=Code
  group "Designers" key=keyGroupBeta/5 image=Close tag=Group
    component "dsgBox" key=keyBeta/dsgBox image=ActiveXDesigner
      hit "Go" key=keyBeta/dsgBox/1/1/1/3 image=Code tag=Code
  group "Forms" key=keyGroupBeta/0 image=Close tag=Group
    component "mdiMain" key=keyBeta/mdiMain image=VBMDIForm
      hit "Go" key=keyBeta/mdiMain/1/1/1/3 image=Code tag=Code
    component "msfBox" key=keyBeta/msfBox image=MSForm
      hit "Go" key=keyBeta/msfBox/1/1/1/3 image=Code tag=Code
)--"));
}

TEST_F(SearchProjectsTest, ProceduresGroupHitsByNameWithDeclarationsUnderTheComponent) {
  const auto vbe = IdeBuilder()
                       .Project("Project1")
                       .Module("Module1",
                               "Dim count As Long\r\n"              // 1 declarations
                               "Property Get Count() As Long\r\n"   // 2
                               "  Count = count\r\n"                // 3
                               "End Property\r\n"                   // 4
                               "Property Let Count(v As Long)\r\n"  // 5
                               "  count = v\r\n"                    // 6
                               "End Property\r\n"                   // 7
                               "Sub Reset()\r\n"                    // 8
                               "  count = 0\r\n"                    // 9
                               "End Sub")                           // 10
                       .Procedure("Count", 2, 4, host::ProcKind::Get)
                       .Procedure("Count", 5, 7, host::ProcKind::Let)
                       .Procedure("Reset", 8, 10)
                       .Build();
  options.showProcedures = true;
  options.find.matchCase = true;
  Search("count", vbe);
  EXPECT_EQ(Outline(), Block(R"--(
summary "4 hits found." image=Info
project "Project1" key=keyProject1 image=StandardExe
  group "Modules" key=keyGroupProject1/1 image=Close tag=Group
    component "Module1" key=keyProject1/Module1 image=StdModule
      hit "Dim count As Long" key=keyProject1/Module1/1/5/1/10 image=Code tag=Code
      procedure "Count" key=keyProject1/Module1/Count image=Procedure tag=Procedure
        hit "Count = count" key=keyProject1/Module1/3/11/3/16 image=Code tag=Code
        hit "count = v" key=keyProject1/Module1/6/3/6/8 image=Code tag=Code
      procedure "Reset" key=keyProject1/Module1/Reset image=Procedure tag=Procedure
        hit "count = 0" key=keyProject1/Module1/9/3/9/8 image=Code tag=Code
)--"));

  // Without procedure names the same hits, with the same keys, hang under the component.
  options.showProcedures = false;
  Search("count", vbe);
  EXPECT_EQ(Outline(), Block(R"--(
summary "4 hits found." image=Info
project "Project1" key=keyProject1 image=StandardExe
  group "Modules" key=keyGroupProject1/1 image=Close tag=Group
    component "Module1" key=keyProject1/Module1 image=StdModule
      hit "Dim count As Long" key=keyProject1/Module1/1/5/1/10 image=Code tag=Code
      hit "Count = count" key=keyProject1/Module1/3/11/3/16 image=Code tag=Code
      hit "count = v" key=keyProject1/Module1/6/3/6/8 image=Code tag=Code
      hit "count = 0" key=keyProject1/Module1/9/3/9/8 image=Code tag=Code
)--"));
}

TEST_F(SearchProjectsTest, ProcedureNodesAreNotSharedAcrossComponents) {
  const auto vbe = IdeBuilder()
                       .Project("Project1")
                       .Module("A", "Sub Main()\r\nx\r\nEnd Sub")
                       .Procedure("Main", 1, 3)
                       .Module("B", "Sub Main()\r\nx\r\nEnd Sub\r\nx")
                       .Procedure("Main", 1, 3)
                       .Build();
  options.showProcedures = true;
  Search("x", vbe);
  EXPECT_EQ(Outline(), Block(R"--(
summary "3 hits found." image=Info
project "Project1" key=keyProject1 image=StandardExe
  group "Modules" key=keyGroupProject1/1 image=Close tag=Group
    component "A" key=keyProject1/A image=StdModule
      procedure "Main" key=keyProject1/A/Main image=Procedure tag=Procedure
        hit "x" key=keyProject1/A/2/1/2/2 image=Code tag=Code
    component "B" key=keyProject1/B image=StdModule
      procedure "Main" key=keyProject1/B/Main image=Procedure tag=Procedure
        hit "x" key=keyProject1/B/2/1/2/2 image=Code tag=Code
      hit "x" key=keyProject1/B/4/1/4/2 image=Code tag=Code
)--"));
}

TEST_F(SearchProjectsTest, ProjectTypeOutsideTheTableShowsNoPicture) {
  const auto vbe = IdeBuilder()
                       .Project("Dll", host::kActiveXDll)
                       .Module("M", "x")
                       .Project("Strange", 7)
                       .Module("M", "x")
                       .Project("Negative", -1)
                       .Module("M", "x")
                       .Build();
  Search("x", vbe);
  const std::string outline = Outline();
  EXPECT_NE(outline.find("project \"Dll\" key=keyDll image=ActiveXDll\n"), std::string::npos);
  EXPECT_NE(outline.find("project \"Strange\" key=keyStrange image=\n"), std::string::npos);
  EXPECT_NE(outline.find("project \"Negative\" key=keyNegative image=\n"), std::string::npos);
}

// Office documents' projects: the document modules in their application's folder, and a locked
// project named as not searched in its place while the search goes on with the others.
TEST_F(SearchProjectsTest, DocumentProjectsShowTheirFoldersAndALockedOneIsNotSearched) {
  const auto vbe = IdeBuilder()
                       .Document("VBAProject", "C:\\Books\\Ledger.xlsm")
                       .Component("ThisWorkbook", host::kExcelDocumentModule, "' total")
                       .Document("VBAProject", "C:\\Books\\Secret.xlsm")
                       .Locked()
                       .Module("Hidden", "total")
                       .Document("VBAProject", "Report.docm")
                       .Component("ThisDocument", host::kWordDocumentModule, "total")
                       .Build();
  Search("total", vbe);
  EXPECT_EQ(Outline(), Block(R"--(
summary "2 hits found." image=Info
project "VBAProject (Ledger.xlsm)" key=keyVBAProject (Ledger.xlsm) image=DocObject
  group "Microsoft Excel Objects" key=keyGroupVBAProject (Ledger.xlsm)/8 image=Close tag=Group
    component "ThisWorkbook" key=keyVBAProject (Ledger.xlsm)/ThisWorkbook image=DocObject
      hit "' total" key=keyVBAProject (Ledger.xlsm)/ThisWorkbook/1/3/1/8 image=Code tag=Code color=0x008000
project "VBAProject (Secret.xlsm): locked, not searched" key=keyVBAProject (Secret.xlsm) image=DocObject
project "VBAProject (Report.docm)" key=keyVBAProject (Report.docm) image=DocObject
  group "Microsoft Word Objects" key=keyGroupVBAProject (Report.docm)/9 image=Close tag=Group
    component "ThisDocument" key=keyVBAProject (Report.docm)/ThisDocument image=DocObject
      hit "total" key=keyVBAProject (Report.docm)/ThisDocument/1/1/1/6 image=Code tag=Code
)--"));

  Search("absent", vbe);
  EXPECT_EQ(Outline(), Block(R"--(
summary "Search String Not Found" image=Info
project "VBAProject (Secret.xlsm): locked, not searched" key=keyVBAProject (Secret.xlsm) image=DocObject
)--"));
}

TEST_F(SearchProjectsTest, TwoProjectsWithOneNameAreRefusedByName) {
  const auto vbe = IdeBuilder()
                       .Project("Shared")
                       .Module("M", "x")
                       .Project("Other")
                       .Module("M", "x")
                       .Project("Shared")
                       .Module("N", "y")
                       .Build();
  try {
    Search("x", vbe);
    FAIL() << "the search went on with two projects named Shared";
  } catch (const base::Error& e) {
    EXPECT_NE(e.Description().find("\"Shared\""), std::string::npos) << e.Description();
  }
  EXPECT_EQ(tree.Count(), 0);
}

TEST_F(SearchProjectsTest, FailuresTravelWithTheirDescription) {
  const char* const operations[] = {
      "VBProjects.Enumerate", "VBProject.VBComponents", "VBComponents.Enumerate",
      "VBComponent.Type",     "VBComponent.CodeModule", "CodeModule.Find",
      "VBProject.Type",       "CodeModule.Parent",      "VBComponent.Name",
      "CodeModule.Lines",     "CodeModule.ProcOfLine"};
  for (const char* operation : operations) {
    SCOPED_TRACE(operation);
    const auto vbe =
        std::make_shared<host::memory::FailingVbe>(IdeBuilder()
                                                       .Project("Project1")
                                                       .Module("Module1", "Sub A()\r\nx\r\nEnd Sub")
                                                       .Procedure("A", 1, 3)
                                                       .Build());
    vbe->Failures().FailOn(operation, std::string("failed: ") + operation);
    options.showProcedures = true;
    try {
      Search("x", vbe);
      ADD_FAILURE() << "no failure reported";
    } catch (const base::Error& e) {
      EXPECT_EQ(e.Description(), std::string("failed: ") + operation);
    }
  }
}

// A one-module IDE whose module records what Find is asked and finds nothing.
struct SpyIde {
  struct Call {
    std::string target;
    host::FindRange range;
    bool wholeWord, matchCase, patternSearch;
  };

  class Module : public host::CodeModule {
   public:
    explicit Module(std::vector<Call>& calls) : calls_(calls) {}
    std::shared_ptr<host::VBComponent> Parent() override { return nullptr; }
    std::int32_t CountOfLines() override { return 0; }
    std::string Lines(std::int32_t, std::int32_t) override { return {}; }
    std::string ProcOfLine(std::int32_t, host::ProcKind&) override { return {}; }
    bool Find(const std::string& target, host::FindRange& range, bool wholeWord, bool matchCase,
              bool patternSearch) override {
      calls_.push_back({target, range, wholeWord, matchCase, patternSearch});
      return false;
    }
    std::shared_ptr<host::CodePane> CodePane() override { return nullptr; }

   private:
    std::vector<Call>& calls_;
  };
  class Component : public host::VBComponent {
   public:
    explicit Component(std::shared_ptr<Module> module) : module_(std::move(module)) {}
    std::string Name() override { return "Spy"; }
    std::int32_t Type() override { return host::kStdModule; }
    std::shared_ptr<host::CodeModule> CodeModule() override { return module_; }

   private:
    std::shared_ptr<Module> module_;
  };
  class Components : public host::VBComponents {
   public:
    explicit Components(std::shared_ptr<Component> c) : c_(std::move(c)) {}
    std::shared_ptr<host::VBComponent> Item(const std::string&) override { return c_; }
    std::vector<std::shared_ptr<host::VBComponent>> Enumerate() override { return {c_}; }

   private:
    std::shared_ptr<Component> c_;
  };
  class Project : public host::VBProject {
   public:
    explicit Project(std::shared_ptr<Components> c) : c_(std::move(c)) {}
    std::string Name() override { return "Project1"; }
    std::int32_t Type() override { return 0; }
    std::shared_ptr<host::VBComponents> VBComponents() override { return c_; }

   private:
    std::shared_ptr<Components> c_;
  };
  class Projects : public host::VBProjects {
   public:
    explicit Projects(std::shared_ptr<Project> p) : p_(std::move(p)) {}
    std::shared_ptr<host::VBProject> Item(const std::string&) override { return p_; }
    std::vector<std::shared_ptr<host::VBProject>> Enumerate() override { return {p_}; }
    host::Signal<std::shared_ptr<host::VBProject>>& ItemAdded() override { return added_; }
    host::Signal<std::shared_ptr<host::VBProject>>& ItemRemoved() override { return added_; }
    host::Signal<std::shared_ptr<host::VBProject>, std::string>& ItemRenamed() override {
      return renamed_;
    }

   private:
    std::shared_ptr<Project> p_;
    host::Signal<std::shared_ptr<host::VBProject>> added_;
    host::Signal<std::shared_ptr<host::VBProject>, std::string> renamed_;
  };
  class Vbe : public host::VBE {
   public:
    explicit Vbe(std::shared_ptr<Projects> p) : p_(std::move(p)) {}
    std::shared_ptr<host::VBProjects> VBProjects() override { return p_; }
    std::shared_ptr<host::CommandBars> CommandBars() override { return nullptr; }
    std::shared_ptr<host::Windows> Windows() override { return nullptr; }
    std::shared_ptr<host::Events> Events() override { return nullptr; }
    std::shared_ptr<host::Addins> Addins() override { return nullptr; }
    std::shared_ptr<host::Window> MainWindow() override { return nullptr; }
    std::shared_ptr<host::CodePane> ActiveCodePane() override { return nullptr; }

   private:
    std::shared_ptr<Projects> p_;
  };

  std::vector<Call> calls;
  std::shared_ptr<host::VBE> vbe = std::make_shared<Vbe>(
      std::make_shared<Projects>(std::make_shared<Project>(std::make_shared<Components>(
          std::make_shared<Component>(std::make_shared<Module>(calls))))));
};

TEST_F(SearchProjectsTest, FindReceivesTheTextFromTheStartAndTheThreeFlagsInOrder) {
  const SearchOptions cases[] = {{{true, false, false}, false},
                                 {{false, true, false}, false},
                                 {{false, false, true}, false},
                                 {{true, true, true}, true}};
  for (const SearchOptions& c : cases) {
    SpyIde ide;
    options = c;
    Search("Needle", ide.vbe);
    ASSERT_EQ(ide.calls.size(), 1U);
    const SpyIde::Call& call = ide.calls.front();
    EXPECT_EQ(call.target, "Needle");
    EXPECT_EQ(call.range, (host::FindRange{1, 1, -1, -1}));
    EXPECT_EQ(call.wholeWord, c.find.wholeWord);
    EXPECT_EQ(call.matchCase, c.find.matchCase && !c.find.patternSearch);
    EXPECT_EQ(call.patternSearch, c.find.patternSearch);
  }
}

TEST_F(SearchProjectsTest, PatternSearchWithMatchCaseOnIgnoresMatchCaseAsTheFindDialogDoes) {
  // The IDE's Find raises an error for both flags together; the search must still work.
  auto vbe = OneModule("Dim Total\r\ntotal = 1");
  options = SearchOptions{{false, true, true}, false};
  Search("tot?l", vbe);
  EXPECT_EQ(tree.Root()->Text(), "2 hits found.");
  options = SearchOptions{{false, true, false}, false};
  Search("tot", vbe);
  EXPECT_EQ(tree.Root()->Text(), "1 hits found.");  // without a pattern match case still counts
}

// Many procedures with many hits each: every hit finds its procedure node, and the tree is the
// one the walk over the component's children gives (checked node by node below).
TEST_F(SearchProjectsTest, ThousandsOfProceduresAndHitsGroupCorrectly) {
  constexpr int kProcedures = 2000;
  std::string code = "Dim hit\r\n";
  IdeBuilder builder;
  builder.Project("Big");
  std::vector<code::ProcedureSpan> spans;
  int line = 2;
  for (int p = 0; p < kProcedures; ++p) {
    code += "Sub P" + std::to_string(p) + "()\r\n  hit hit\r\nEnd Sub\r\n";
    spans.push_back({"P" + std::to_string(p), host::ProcKind::Proc, line, line + 2});
    line += 3;
  }
  code += "' hit";
  builder.Module("Huge", code);
  for (const auto& span : spans) {
    builder.Procedure(span.name, span.firstLine, span.lastLine);
  }
  options.showProcedures = true;
  Search("hit", builder.Build());

  const Node& component = tree.Item("keyBig/Huge");
  EXPECT_EQ(component.Children(), kProcedures + 2);
  const Node* child = component.Child();
  EXPECT_EQ(child->Tag(), "Code");  // the declarations hit
  child = child->Next();
  for (int p = 0; p < kProcedures; ++p, child = child->Next()) {
    ASSERT_EQ(child->Text(), "P" + std::to_string(p));
    ASSERT_EQ(child->Children(), 2);
  }
  EXPECT_EQ(child->Tag(), "Code");
  EXPECT_EQ(child->ForeColor(), kCommentColor);
  EXPECT_EQ(tree.Root()->Text(), std::to_string(2 * kProcedures + 2) + " hits found.");
}

}  // namespace
}  // namespace tessaly::search

namespace tessaly::search {
namespace {

// Claims several workers but runs the tasks on the calling thread, last first, so that the
// modules are searched out of order and the tree must still come out in order.
class BackwardsTasks : public host::TaskRunner {
 public:
  std::size_t Workers() const override { return 3; }
  std::unique_ptr<host::TaskBatch> Start(std::size_t count, host::Task task) override {
    for (std::size_t i = count; i-- > 0;) {
      task(i, i % 3);
    }
    return std::make_unique<Done>();
  }

 private:
  struct Done : host::TaskBatch {
    void Wait(std::size_t /*i*/) override {}
  };
};

// Hits in several projects, groups, components and procedures, on shared lines and in comments.
std::shared_ptr<host::memory::MemoryVbe> ManyHits() {
  return IdeBuilder()
      .Project("Alpha")
      .Module("modA", "' go go\r\nSub A()\r\n  go = go + 1\r\nEnd Sub\r\nSub B()\r\ngo\r\nEnd Sub")
      .Procedure("A", 2, 4)
      .Procedure("B", 5, 7)
      .Form("frmA", "nothing here")
      .Class("CA", "Property Get Go()\r\nGo = 1\r\nEnd Property")
      .Procedure("Go", 1, 3, host::ProcKind::Get)
      .Project("Beta")
      .Module("modB", "gogo\r\ngo")
      .Form("frmB", "Private Sub Go_Click()\r\nEnd Sub")
      .Build();
}

struct LimitedRun {
  std::string outline;
  SearchOutcome outcome;
};

LimitedRun RunLimited(const std::string& text, const SearchOptions& options,
                      const SearchLimits& limits,
                      const std::shared_ptr<host::memory::MemoryVbe>& vbe = ManyHits()) {
  ResultTree tree;
  LimitedRun run;
  run.outcome = SearchIntoTree(*vbe->VBProjects(), text, options, tree, limits);
  run.outline = RenderOutline(tree);
  return run;
}

TEST(SearchLimits, TheSearchStopsAtTheHitLimitAndSaysSoOnlyWhenThereIsMore) {
  const SearchOptions plain;
  const LimitedRun all = RunLimited("go", plain, {});
  ASSERT_EQ(all.outcome.hits, 11);
  EXPECT_FALSE(all.outcome.limitReached);

  // Exactly as many hits as the limit: the normal summary.
  const LimitedRun exact = RunLimited("go", plain, SearchLimits{11, nullptr});
  EXPECT_EQ(exact.outline, all.outline);
  EXPECT_FALSE(exact.outcome.limitReached);

  // One fewer: the tree stops before the last hit, the summary says so.
  const LimitedRun cut = RunLimited("go", plain, SearchLimits{10, nullptr});
  EXPECT_TRUE(cut.outcome.limitReached);
  EXPECT_EQ(cut.outcome.hits, 10);
  EXPECT_EQ(cut.outline.substr(0, cut.outline.find('\n')),
            "summary \"10 hits found. The search stopped at its limit of 10 hits; there are "
            "more.\" image=Info");
  EXPECT_EQ(cut.outline.find("keyBeta/frmB"), std::string::npos);
  EXPECT_NE(cut.outline.find("keyBeta/modB/2/1/2/3"), std::string::npos);

  // A limit in the middle of a module keeps the hits before it and nothing after.
  const LimitedRun early = RunLimited("go", plain, SearchLimits{2, nullptr});
  EXPECT_EQ(early.outline, Block(R"--(
summary "2 hits found. The search stopped at its limit of 2 hits; there are more." image=Info
project "Alpha" key=keyAlpha image=StandardExe
  group "Modules" key=keyGroupAlpha/1 image=Close tag=Group
    component "modA" key=keyAlpha/modA image=StdModule
      hit "' go go" key=keyAlpha/modA/1/3/1/5 image=Code tag=Code color=0x008000
      hit "' go go" key=keyAlpha/modA/1/6/1/8 image=Code tag=Code color=0x008000
)--"));
}

TEST(SearchLimits, ModulesSearchedOutOfOrderOnWorkersGiveTheSameTree) {
  BackwardsTasks tasks;
  const SearchOptions cases[] = {{{false, false, false}, false},
                                 {{false, false, false}, true},
                                 {{true, false, false}, true},
                                 {{false, true, false}, false},
                                 {{false, false, true}, true}};
  for (const SearchOptions& options : cases) {
    for (const char* text : {"go", "G?", "zzz"}) {
      for (const std::int32_t limit : {1, 3, 4, 7, 10, 11, 1000}) {
        SCOPED_TRACE(std::string(text) + " limit " + std::to_string(limit));
        const LimitedRun alone = RunLimited(text, options, SearchLimits{limit, nullptr});
        const LimitedRun spread = RunLimited(text, options, SearchLimits{limit, &tasks});
        EXPECT_EQ(spread.outline, alone.outline);
        EXPECT_EQ(spread.outcome.hits, alone.outcome.hits);
        EXPECT_EQ(spread.outcome.limitReached, alone.outcome.limitReached);
      }
    }
  }
}

TEST(SearchLimits, ALockedProjectIsPassedOverOnWorkersAsWithout) {
  BackwardsTasks tasks;
  const auto vbe = IdeBuilder()
                       .Project("Open")
                       .Module("A", "go")
                       .Document("VBAProject", "Locked.xlsm")
                       .Locked()
                       .Module("B", "go")
                       .Project("After")
                       .Module("C", "go go")
                       .Build();
  const SearchOptions options;
  const LimitedRun alone = RunLimited("go", options, SearchLimits{kDefaultHitLimit, nullptr}, vbe);
  const LimitedRun spread = RunLimited("go", options, SearchLimits{kDefaultHitLimit, &tasks}, vbe);
  EXPECT_EQ(alone.outcome.hits, 3);
  EXPECT_NE(alone.outline.find("project \"VBAProject (Locked.xlsm): locked, not searched\""),
            std::string::npos);
  EXPECT_EQ(spread.outline, alone.outline);
}

TEST(SearchLimits, AFailureInAModuleSearchedOnAWorkerLeavesTheTreeAsWithoutWorkers) {
  BackwardsTasks tasks;
  for (const bool spread : {false, true}) {
    SCOPED_TRACE(spread ? "on workers" : "alone");
    ResultTree tree;
    const auto vbe = ManyHits();
    // A malformed pattern fails in the first module searched, before any node is made.
    EXPECT_THROW(
        SearchIntoTree(*vbe->VBProjects(), "[go", SearchOptions{{false, false, true}, false}, tree,
                       SearchLimits{kDefaultHitLimit, spread ? &tasks : nullptr}),
        base::Error);
    EXPECT_EQ(tree.Count(), 0);
    // A module that fails later: the modules before it are in the tree, and no summary.
    vbe->Projects()->Find("Beta")->Components()->Find("modB")->Module()->SetProcedures({});
    const auto failing = std::make_shared<host::memory::FailingVbe>(vbe);
    failing->Failures().FailOn("CodeModule.Lines", "lines failed");
    tree.Clear();
    EXPECT_THROW(SearchIntoTree(*failing->VBProjects(), "gogo", SearchOptions{}, tree,
                                SearchLimits{kDefaultHitLimit, spread ? &tasks : nullptr}),
                 base::Error);
    EXPECT_EQ(RenderOutline(tree), Block(R"--(
project "Beta" key=keyBeta image=StandardExe
  group "Modules" key=keyGroupBeta/1 image=Close tag=Group
    component "modB" key=keyBeta/modB image=StdModule
)--"));
  }
}

}  // namespace
}  // namespace tessaly::search
