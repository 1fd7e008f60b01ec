#include "host/files/loader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/files/tests/loaded.h"
#include "host/files/tests/temp_dir.h"

namespace tessaly::host::files {
namespace {

std::string Module(const std::string& name, const std::string& code) {
  return "Attribute VB_Name = \"" + name + "\"\r\n" + code;
}

std::string Form(const std::string& name, const std::string& className, const std::string& code) {
  return "VERSION 5.00\r\nBegin " + className + " " + name + "\r\n   Caption = \"x\"\r\nEnd\r\n" +
         "Attribute VB_Name = \"" + name + "\"\r\n" + code;
}

std::vector<std::string> ProjectNames(memory::ProjectsModel& model) {
  std::vector<std::string> names;
  for (const auto& p : model.Projects()->All()) {
    names.push_back(p->StoredName());
  }
  return names;
}

// "name:type" of every component of a project.
std::vector<std::string> Components(memory::ProjectsModel& model, const std::string& project) {
  std::vector<std::string> names;
  for (const auto& c : model.Projects()->Find(project)->Components()->All()) {
    names.push_back(c->StoredName() + ":" + std::to_string(c->Type()));
  }
  return names;
}

TEST(ProjectLoader, AGroupWithTwoProjectsOddPathsAndEveryKindOfComponent) {
  TempDir dir;
  dir.Write("Group.vbg", "VBGROUP 5.0\r\nStartupProject=App\\App.vbp\r\nProject=lib\\CORE.VBP\r\n");
  dir.Write("App/App.vbp",
            "Type=Exe\r\nForm=Forms\\MAIN.FRM\r\nModule=modMain; ..\\Shared\\main.bas\r\n"
            "ResFile32=\"App.RES\"\r\nRelatedDoc=..\\readme.txt\r\nName=\"App\"\r\n");
  dir.Write("App/Forms/Main.frm",
            Form("frmMain", "VB.Form",
                 "Private Sub Form_Load()\r\n  Caption = \"Caf\xE9\"\r\nEnd Sub\r\n"));  // 1252
  dir.Write("Shared/Main.bas", Module("modMain", "Sub Main()\nEnd Sub\n"));              // LF only
  dir.Write("App/App.res", std::string_view("\x00\x01", 2));
  dir.Write("readme.txt", "notes");
  dir.Write("Lib/Core.vbp",
            "Type=OleDll\r\nClass=CThing; Thing.cls\r\nUserControl=Gauge.ctl\r\n"
            "PropertyPage=Page.pag\r\nUserDocument=Doc.dob\r\nDesigner=Data.dsr\r\n"
            "Form=Mdi.frm\r\nName=\"Core\"\r\n");
  dir.Write(
      "Lib/Thing.cls",
      "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1\r\nEND\r\nAttribute VB_Name = \"CThing\"\r\n"
      "Public Property Get Id() As Long\r\nAttribute Id.VB_UserMemId = 0\r\nEnd Property\r\n");
  dir.Write("Lib/Gauge.ctl", Form("ucGauge", "VB.UserControl", ""));
  dir.Write("Lib/Page.pag", Form("ppPage", "VB.PropertyPage", ""));
  dir.Write("Lib/Doc.dob", Form("udDoc", "VB.UserDocument", ""));
  dir.Write("Lib/Data.dsr", Form("deData", "{C0E45035-5775-11D0-B388-00A0C9055D8E}", ""));
  dir.Write("Lib/Mdi.frm", Form("mdiMain", "VB.MDIForm", ""));

  Loaded loaded = Load(dir.Path() / "Group.vbg");
  EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front();
  const auto& projects = loaded.model->Projects()->All();
  ASSERT_EQ(projects.size(), 2U);
  EXPECT_EQ(projects[0]->StoredName(), "App");
  EXPECT_EQ(projects[0]->Type(), 0);
  EXPECT_EQ(projects[1]->StoredName(), "Core");
  EXPECT_EQ(projects[1]->Type(), 2);
  EXPECT_EQ(Components(*loaded.model, "App"),
            (std::vector<std::string>{"frmMain:5", "modMain:1", "App.RES:4", "readme.txt:10"}));
  EXPECT_EQ(Components(*loaded.model, "Core"),
            (std::vector<std::string>{"CThing:2", "ucGauge:8", "ppPage:7", "udDoc:9", "deData:11",
                                      "mdiMain:6"}));

  auto form = projects[0]->Components()->Find("frmMain")->Module();
  EXPECT_EQ(form->Lines(1, form->CountOfLines()),
            "Private Sub Form_Load()\r\n  Caption = \"Café\"\r\nEnd Sub");
  ProcKind kind = ProcKind::Get;
  EXPECT_EQ(form->ProcOfLine(2, kind), "Form_Load");  // procedures come from the code
  auto thing = projects[1]->Components()->Find("CThing")->Module();
  EXPECT_EQ(thing->Lines(1, thing->CountOfLines()),
            "Public Property Get Id() As Long\r\nEnd Property");
  EXPECT_EQ(thing->ProcOfLine(2, kind), "Id");
  EXPECT_EQ(kind, ProcKind::Get);
  EXPECT_EQ(projects[0]->Components()->Find("App.RES")->Module(), nullptr);
}

TEST(ProjectLoader, MissingAndMisnamedFilesAreWarnedAboutAndTheRestLoads) {
  TempDir dir;
  dir.Write("G.vbg", "VBGROUP 5.0\r\nProject=P.vbp\r\nProject=Gone.vbp\r\nProject=Same.vbp\r\n");
  dir.Write("P.vbp",
            "Type=Exe\r\nModule=A; A.bas\r\nForm=Missing.frm\r\nUserControl=NotAControl.ctl\r\n"
            "Module=B; B.bas\r\nClass=A2; Dup.cls\r\nName=\"P\"\r\n");
  dir.Write("A.bas", Module("A", "x = 1\r\n"));
  dir.Write("NotAControl.ctl", Form("frmOops", "VB.Form", ""));
  dir.Write("B.bas", Module("B", "y = 2\r\n"));
  dir.Write("Dup.cls", "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nAttribute VB_Name = \"A\"\r\n");
  dir.Write("Same.vbp", "Type=Exe\r\nName=\"P\"\r\n");

  Loaded loaded = Load(dir.Path() / "G.vbg");
  const std::string vbp = (dir.Path() / "P.vbp").string();
  const std::string vbg = (dir.Path() / "G.vbg").string();
  ASSERT_EQ(loaded.warnings.size(), 5U);
  EXPECT_EQ(loaded.warnings[0], vbp + ":3: missing file 'Missing.frm'");
  EXPECT_EQ(loaded.warnings[1].rfind(vbp + ":4: 'NotAControl.ctl' skipped: not a user control", 0),
            0U)
      << loaded.warnings[1];
  EXPECT_EQ(loaded.warnings[2].rfind(vbp + ":6: 'Dup.cls' skipped: a component named A", 0), 0U)
      << loaded.warnings[2];
  EXPECT_EQ(loaded.warnings[3], vbg + ":3: missing project file 'Gone.vbp'");
  EXPECT_EQ(loaded.warnings[4].rfind(vbg + ":4:", 0), 0U) << loaded.warnings[4];
  ASSERT_EQ(loaded.model->Projects()->All().size(), 1U);
  EXPECT_EQ(Components(*loaded.model, "P"), (std::vector<std::string>{"A:1", "B:1"}));
}

TEST(ProjectLoader, AModuleOrClassWithoutItsVbNameTakesTheNameItsProjectFileGives) {
  TempDir dir;
  dir.Write("P.vbp",
            "Type=Exe\r\nModule=Tools; Tools.bas\r\nClass=CThing; Thing.cls\r\n"
            "Module=Given; Own.bas\r\nModule=Unnamed.bas\r\nName=\"P\"\r\n");
  dir.Write("Tools.bas", "Option Explicit\r\nSub Tool()\r\nEnd Sub\r\n");
  dir.Write("Thing.cls", "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nDim m_Id\r\n");
  dir.Write("Own.bas", Module("modOwn", "x = 1\r\n"));  // its own VB_Name counts
  dir.Write("Unnamed.bas", "y = 2\r\n");
  Loaded loaded = Load(dir.Path() / "P.vbp");
  EXPECT_EQ(loaded.warnings,
            (std::vector<std::string>{(dir.Path() / "P.vbp").string() +
                                      ":5: 'Unnamed.bas' skipped: it has no Attribute VB_Name "
                                      "and the project file gives it no name"}));
  EXPECT_EQ(Components(*loaded.model, "P"),
            (std::vector<std::string>{"Tools:1", "CThing:2", "modOwn:1"}));
  auto tools = loaded.model->Projects()->Find("P")->Components()->Find("Tools")->Module();
  EXPECT_EQ(tools->Lines(1, tools->CountOfLines()), "Option Explicit\r\nSub Tool()\r\nEnd Sub");
}

TEST(ProjectLoader, ANameHoldingASlashIsNoVbNameAndIsSkipped) {
  // The result tree's keys are split at "/": such a name could not be told from its key.
  TempDir dir;
  dir.Write(
      "P.vbp",
      "Type=Exe\r\nModule=a/b; A.bas\r\nModule=B; B.bas\r\nModule=C; C.bas\r\nName=\"P\"\r\n");
  dir.Write("A.bas", "x = 1\r\n");
  dir.Write("B.bas", Module("m/n", "y = 2\r\n"));
  dir.Write("C.bas", Module("C", "z = 3\r\n"));
  dir.Write("Q.vbp", "Type=Exe\r\nName=\"Q/R\"\r\n");
  Loaded loaded = LoadAll({dir.Path() / "P.vbp", dir.Path() / "Q.vbp"}, LoadOptions{});
  const std::string vbp = (dir.Path() / "P.vbp").string();
  const std::string q = (dir.Path() / "Q.vbp").string();
  EXPECT_EQ(loaded.warnings,
            (std::vector<std::string>{
                vbp + ":2: 'A.bas' skipped: its name a/b holds a \"/\", which no VB name does",
                vbp + ":3: 'B.bas' skipped: its name m/n holds a \"/\", which no VB name does",
                q + ": '" + q + "' skipped: its name Q/R holds a \"/\", which no VB name does"}));
  EXPECT_EQ(ProjectNames(*loaded.model), (std::vector<std::string>{"P"}));
  EXPECT_EQ(Components(*loaded.model, "P"), (std::vector<std::string>{"C:1"}));
}

TEST(ProjectLoader, WarnsOfAGroupWithoutProjectsButNotOfMissingResourcesOrDocuments) {
  TempDir dir;
  dir.Write("Empty.vbg", "VBGROUP 5.0\r\n");
  dir.Write("P.vbp",
            "Type=Exe\r\nResFile32=\"Gone.res\"\r\nRelatedDoc=..\\Gone.txt\r\nName=\"P\"\r\n");
  Loaded loaded = LoadAll({dir.Path() / "Empty.vbg", dir.Path() / "P.vbp"}, LoadOptions{});
  EXPECT_EQ(loaded.warnings,
            (std::vector<std::string>{(dir.Path() / "Empty.vbg").string() +
                                      ": names no project (no Project= or StartupProject= line)"}));
  // Never searched, they are listed as the project file names them.
  EXPECT_EQ(Components(*loaded.model, "P"),
            (std::vector<std::string>{"Gone.res:4", "Gone.txt:10"}));
}

TEST(ProjectLoader, SameNamedProjectsCanAllBeLoadedEachNamedAfterItsFile) {
  TempDir dir;
  for (const char* folder : {"a", "b", "c"}) {
    dir.Write(std::string(folder) + "/Project1.vbp", "Type=Exe\r\nName=\"Project1\"\r\n");
  }
  dir.Write("Other.vbp", "Type=Exe\r\nName=\"Other\"\r\n");
  dir.Write("G.vbg", "VBGROUP 5.0\r\nProject=c\\Project1.vbp\r\nProject=Other.vbp\r\n");
  const auto& root = dir.Path();
  // The IDE holds each name once: the later ones are skipped.
  Loaded once = LoadAll({root / "a/Project1.vbp", root / "b/Project1.vbp"}, LoadOptions{});
  EXPECT_EQ(ProjectNames(*once.model), (std::vector<std::string>{"Project1"}));
  EXPECT_EQ(once.warnings.size(), 1U);

  LoadOptions keep;
  keep.keepSameNamedProjects = true;
  Loaded all = LoadAll({root / "a/Project1.vbp", root / "b/Project1.vbp", root / "G.vbg",
                        root / "b/../a/Project1.vbp"},
                       keep);
  const auto named = [&](const char* path) {
    std::string shown = (root / path).string();
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return "Project1 (" + shown + ")";
  };
  EXPECT_EQ(ProjectNames(*all.model),
            (std::vector<std::string>{named("a/Project1.vbp"), named("b/Project1.vbp"),
                                      named("c/Project1.vbp"), "Other"}));
  // The same file a second time is still one project.
  EXPECT_EQ(all.warnings,
            (std::vector<std::string>{(root / "b/../a/Project1.vbp").string() + ": '" +
                                      (root / "b/../a/Project1.vbp").string() +
                                      "' skipped: it is loaded already"}));
}

#ifndef _WIN32
// A project file is the same file whatever way reaches it, a link to its folder or to itself;
// a copy of it is a file of its own.
TEST(ProjectLoader, AProjectFileReachedByALinkIsLoadedOnce) {
  TempDir dir;
  dir.Write("a/P.vbp", "Type=Exe\r\nName=\"P\"\r\n");
  dir.Write("copy/P.vbp", "Type=Exe\r\nName=\"P\"\r\n");
  const auto& root = dir.Path();
  std::filesystem::create_directory_symlink("a", root / "linked");
  std::filesystem::create_hard_link(root / "a/P.vbp", root / "Hard.vbp");
  LoadOptions keep;
  keep.keepSameNamedProjects = true;
  Loaded loaded =
      LoadAll({root / "a/P.vbp", root / "linked/P.vbp", root / "Hard.vbp", root / "copy/P.vbp"},
              keep);
  std::string copy = (root / "copy/P.vbp").string();
  std::replace(copy.begin(), copy.end(), '/', '\\');
  EXPECT_EQ(ProjectNames(*loaded.model).size(), 2U);
  EXPECT_EQ(ProjectNames(*loaded.model).back(), "P (" + copy + ")");
  const auto skipped = [&](const char* path) {
    return (root / path).string() + ": '" + (root / path).string() +
           "' skipped: it is loaded already";
  };
  EXPECT_EQ(loaded.warnings,
            (std::vector<std::string>{skipped("linked/P.vbp"), skipped("Hard.vbp")}));
}
#endif

TEST(ProjectLoader, AFileNameOutsideAsciiIsFoundInAnotherLetterCase) {
  // The project file names the folder and the module in Windows-1252, the module in capitals;
  // on disk the names are UTF-8, the module's in small letters.
  TempDir dir;
  dir.Write("N.vbp",
            "Type=Exe\r\nModule=M; \xC4nderungen\\GR\xD6\xDF"
            "E.bas\r\nName=\"N\"\r\n");
  dir.Write("Änderungen/größe.bas", Module("M", "x = 1\r\n"));
  Loaded loaded = Load(dir.Path() / "N.vbp");
  EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front();
  EXPECT_EQ(Components(*loaded.model, "N"), (std::vector<std::string>{"M:1"}));
}

TEST(ProjectLoader, AComponentThatIsADirectoryIsWarnedAbout) {
  TempDir dir;
  dir.Write("D.vbp", "Type=Exe\r\nModule=A; A.bas\r\nModule=B; B.bas\r\nName=\"D\"\r\n");
  std::filesystem::create_directory(dir.Path() / "A.bas");
  dir.Write("B.bas", Module("B", "y = 2\r\n"));
  Loaded loaded = Load(dir.Path() / "D.vbp");
  EXPECT_EQ(loaded.warnings, (std::vector<std::string>{(dir.Path() / "D.vbp").string() +
                                                       ":2: cannot read 'A.bas': is a directory"}));
  EXPECT_EQ(Components(*loaded.model, "D"), (std::vector<std::string>{"B:1"}));
}

TEST(ProjectLoader, ReadsTheCodePageItIsTold) {
  TempDir dir;
  dir.Write("J.vbp", "Type=Exe\r\nModule=M; M.bas\r\nName=\"J\"\r\n");
  dir.Write("M.bas", "Attribute VB_Name = \"M\"\r\n' \x93\xFA\x96\x7B\x95\x5C\r\nx = 1\r\n");
  Loaded loaded = Load(dir.Path() / "J.vbp", "Shift-JIS");
  EXPECT_TRUE(loaded.warnings.empty());
  auto module = loaded.model->Projects()->Find("J")->Components()->Find("M")->Module();
  EXPECT_EQ(module->Lines(1, 1), "' 日本表");
  FindRange range;
  ASSERT_TRUE(module->Find("表", range, false, false, false));
  EXPECT_EQ(range, (FindRange{1, 5, 1, 6}));  // columns count characters
}

TEST(ProjectLoader, AFileWithAUtf8ByteOrderMarkIsReadAsUtf8) {
  TempDir dir;
  dir.Write("U.vbp", "Type=Exe\r\nModule=M; M.bas\r\nName=\"U\"\r\n");
  dir.Write("M.bas",
            "\xEF\xBB\xBF"
            "Attribute VB_Name = \"M\"\r\n' Größe\r\n");
  Loaded loaded = Load(dir.Path() / "U.vbp");  // the code page is Windows-1252
  EXPECT_TRUE(loaded.warnings.empty());
  auto module = loaded.model->Projects()->Find("U")->Components()->Find("M")->Module();
  EXPECT_EQ(module->Lines(1, 1), "' Größe");
}

TEST(ProjectLoader, NamesCaptionsAndCodeOutsideAsciiAreDecoded) {
  // Windows-1252 bytes in the name, the hidden form description and the code, with a member
  // attribute taken out of the code.
  TempDir dir;
  dir.Write("W.vbp", "Type=Exe\r\nForm=W.frm\r\nName=\"W\"\r\n");
  dir.Write("W.frm",
            "VERSION 5.00\r\nBegin VB.Form frmGr\xF6\xDF"
            "e\r\n   Caption = \"\x80 \xC4\"\r\nEnd\r\n"
            "Attribute VB_Name = \"frmGr\xF6\xDF"
            "e\"\r\nSub A()\r\n"
            "Attribute A.VB_Description = \"\xC4\"\r\n  s = \"\x80 \xC4\"\r\nEnd Sub\r\n");
  Loaded loaded = Load(dir.Path() / "W.vbp");
  EXPECT_TRUE(loaded.warnings.empty());
  auto component = loaded.model->Projects()->Find("W")->Components()->Find("frmGröße");
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->Module()->Lines(1, 3), "Sub A()\r\n  s = \"€ Ä\"\r\nEnd Sub");
}

TEST(ProjectLoader, BytesThatAreNotTextAreCountedInAWarning) {
  TempDir dir;
  dir.Write("U.vbp", "Type=Exe\r\nModule=M; M.bas\r\nName=\"U\"\r\n");
  dir.Write("M.bas",
            "\xEF\xBB\xBF"
            "Attribute VB_Name = \"M\"\r\n' a\xFF\xFE b \xC3\xA9\r\n");
  Loaded loaded = Load(dir.Path() / "U.vbp");
  const std::string file = (dir.Path() / "M.bas").string();
  EXPECT_EQ(loaded.warnings,
            (std::vector<std::string>{
                file + ": 2 byte(s) are not text in UTF-8 and were read as U+FFFD"}));
  auto module = loaded.model->Projects()->Find("U")->Components()->Find("M")->Module();
  EXPECT_EQ(module->Lines(1, 1), "' a\uFFFD\uFFFD b é");
}

TEST(ProjectLoader, AFileGivenToLoadMustBeAReadableProjectOrGroup) {
  TempDir dir;
  dir.Write("notes.txt", "Type=Exe\r\n");
  dir.Write("Bad.vbp", "just text\r\n");
  dir.Write("Bad.vbg", "Type=Exe\r\n");
  for (const char* name : {"notes.txt", "Bad.vbp", "Bad.vbg", "Absent.vbp"}) {
    memory::ProjectsModel model;
    ProjectLoader loader(model, LoadOptions{});
    EXPECT_THROW(loader.Load(dir.Path() / name), LoadError) << name;
  }
  memory::ProjectsModel model;
  EXPECT_THROW(ProjectLoader(model, LoadOptions{"klingon"}), std::invalid_argument);
}

// Claims several workers but runs the tasks on the calling thread, last first: the files are
// then read out of order.
class BackwardsTasks : public TaskRunner {
 public:
  std::size_t Workers() const override { return 3; }
  std::unique_ptr<TaskBatch> Start(std::size_t count, Task task) override {
    for (std::size_t i = count; i-- > 0;) {
      task(i, i % 3);
    }
    return std::make_unique<Done>();
  }

 private:
  struct Done : TaskBatch {
    void Wait(std::size_t /*i*/) override {}
  };
};

TEST(ProjectLoader, FilesReadOutOfOrderLoadAsInTheProjectFilesOrder) {
  TempDir dir;
  dir.Write("P.vbp",
            "Type=Exe\r\nModule=A; A.bas\r\nForm=Missing.frm\r\nModule=B; B.bas\r\n"
            "Class=A2; Dup.cls\r\nModule=C; C.bas\r\nResFile32=\"P.res\"\r\nName=\"P\"\r\n");
  dir.Write("A.bas", Module("A", "x = 1\r\n"));
  dir.Write("B.bas", Module("B", "' \xFF y = 2\r\n"));
  dir.Write("Dup.cls", "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nAttribute VB_Name = \"A\"\r\n");
  dir.Write("C.bas", Module("C", "z = \"caf\xE9\"\r\n"));
  dir.Write("P.res", "res");
  for (const std::string encoding : {"Windows-1252", "UTF-8"}) {
    SCOPED_TRACE(encoding);
    BackwardsTasks backwards;
    const Loaded inOrder = Load(dir.Path() / "P.vbp", encoding);
    const Loaded outOfOrder = Load(dir.Path() / "P.vbp", encoding, &backwards);
    EXPECT_EQ(outOfOrder.warnings, inOrder.warnings);
    EXPECT_EQ(inOrder.warnings.size(), encoding == "UTF-8" ? 4U : 2U);
    EXPECT_EQ(Components(*outOfOrder.model, "P"),
              (std::vector<std::string>{"A:1", "B:1", "C:1", "P.res:4"}));
    EXPECT_EQ(Components(*outOfOrder.model, "P"), Components(*inOrder.model, "P"));
    for (const char* name : {"A", "B", "C"}) {
      EXPECT_EQ(
          outOfOrder.model->Projects()->Find("P")->Components()->Find(name)->Module()->Lines(1, 1),
          inOrder.model->Projects()->Find("P")->Components()->Find(name)->Module()->Lines(1, 1));
    }
  }
}

}  // namespace
}  // namespace tessaly::host::files
