#include "tools/find/find_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <streambuf>

#include "host/files/tests/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "finder/udui.h"
#include "host/files/loader.h"
#include "host/files/tests/temp_dir.h"
#include "host/memory/ide.h"
#include "host/memory/settings_store.h"
#include "host/memory/testing/recording_platform.h"
#include "search/tree_outline.h"
#include "tools/find/tests/run_find.h"

namespace tessaly::tools {
namespace {

const std::string kExamples = TESSALY_EXAMPLES_DIR;

// A file's path as the finder shows it in JSON: relative to the working directory when inside
// it, with the system's separators (a backslash escaped).
std::string ShownPath(const std::string& path) {
  const auto normal = std::filesystem::path(path).lexically_normal();
  const auto relative = normal.lexically_relative(std::filesystem::current_path());
  std::string shown;
  for (const char c :
       (!relative.empty() && *relative.begin() != ".." ? relative : normal).string()) {
    shown += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return shown;
}

TEST(TessalyFind, PrintsTheToolWindowsTreeWithEachHitsLineAndColumn) {
  const Outcome run = Find({"--procedures", "-w", "Owner", kExamples + "/Sample.vbg"});
  EXPECT_EQ(run.status, kFound);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "5 hits found.\n"
            "Ledger\n"
            "  Forms\n"
            "    frmMain\n"
            "      Form_Load\n"
            "        8:15: m_Account.Owner = \"Zoë Müller\"\n"
            "  Class Modules\n"
            "    CAccount\n"
            "      3:23: ' An account with its owner and running balance.\n"
            "      Owner\n"
            "        9:21: Public Property Get Owner() As String\n"
            "        10:5: Owner = m_Owner\n"
            "        13:21: Public Property Let Owner(ByVal Value As String)\n");
}

TEST(TessalyFind, SearchesEveryComponentTypeAndNeverResourcesOrRelatedDocuments) {
  const Outcome run = Find({"-w", "balance", kExamples + "/Sample.vbg"});
  EXPECT_EQ(run.status, kFound);
  for (const char* group : {"  Forms\n", "  Modules\n", "  Class Modules\n", "  User Controls\n",
                            "  Property Pages\n", "  User Documents\n", "  Designers\n"}) {
    EXPECT_NE(run.out.find(group), std::string::npos) << group;
  }
  // The MSForms designer is a form: it is in the Forms group with its own picture.
  EXPECT_NE(run.out.find("  Forms\n    ufPeriod\n"), std::string::npos) << run.out;
  const Outcome json = Find({"--json", "-w", "SelectedPeriod", kExamples + "/Sample.vbg"});
  EXPECT_NE(json.out.find("\"text\": \"ufPeriod\", \"image\": \"MSForm\""), std::string::npos)
      << json.out;
  EXPECT_EQ(run.out.find("Ledger.res"), std::string::npos);
  EXPECT_EQ(run.out.find("Notes.txt"), std::string::npos);
  // Hidden lines are not searched: no hit in a form description or an Attribute line.
  EXPECT_EQ(Find({"VB_Name", kExamples + "/Sample.vbg"}).status, kNotFound);
  EXPECT_EQ(Find({"ScaleHeight", kExamples + "/Sample.vbg"}).status, kNotFound);
}

TEST(TessalyFind, ExitStatusIsOneWhenNothingIsFoundAndTwoOnErrors) {
  const Outcome none = Find({"NoSuchIdentifier", kExamples + "/Sample.vbg"});
  EXPECT_EQ(none.status, kNotFound);
  EXPECT_EQ(none.out, "Search String Not Found\n");

  const Outcome missing = Find({"Balance", kExamples + "/Sample.vbg", "/no/such/Project.vbp"});
  EXPECT_EQ(missing.status, kError);  // the other file is still searched
  EXPECT_EQ(missing.out.rfind("54 hits found.\n", 0), 0U);
  EXPECT_NE(missing.err.find("tessaly-find: cannot read /no/such/Project.vbp"), std::string::npos);

  const Outcome pattern = Find({"-p", "[z-a]", kExamples + "/Sample.vbg"});
  EXPECT_EQ(pattern.status, kError);
  EXPECT_EQ(pattern.err, "tessaly-find: Invalid pattern string\n");

  const Outcome encoding = Find({"--encoding", "klingon", "x", kExamples + "/Sample.vbg"});
  EXPECT_EQ(encoding.status, kError);
  EXPECT_EQ(encoding.err, "tessaly-find: unknown encoding: klingon\n");

  for (const std::vector<std::string>& usage :
       std::vector<std::vector<std::string>>{{}, {"x"}, {"--bogus", "x", "y.vbp"}, {"-e"}}) {
    EXPECT_EQ(Find(usage).status, kError);
  }
}

TEST(TessalyFind, MatchCaseAndPatternTogetherSearchLikeTheFindDialog) {
  const Outcome run = Find({"--match-case", "--pattern", "FORMAT?(", kExamples + "/Sample.vbg"});
  EXPECT_EQ(run.status, kFound) << run.err;
  EXPECT_EQ(run.out.rfind("4 hits found.\n", 0), 0U) << run.out;
}

TEST(TessalyFind, JsonHoldsTheWholeTree) {
  const Outcome run = Find({"--json", "-c", "Zo", kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_EQ(run.status, kFound);
  EXPECT_EQ(run.out,
            "{\"summary\": \"1 hits found.\", \"hits\": 1, \"nodes\": [\n"
            "  {\"kind\": \"summary\", \"key\": null, \"text\": \"1 hits found.\", \"image\": "
            "\"Info\", \"tag\": null, \"color\": null, \"children\": []},\n"
            "  {\"kind\": \"project\", \"key\": \"keyLedger\", \"text\": \"Ledger\", \"image\": "
            "\"StandardExe\", \"tag\": null, \"color\": null, \"children\": [\n"
            "      {\"kind\": \"group\", \"key\": \"keyGroupLedger/0\", \"text\": \"Forms\", "
            "\"image\": \"Close\", \"tag\": \"Group\", \"color\": null, \"children\": [\n"
            "          {\"kind\": \"component\", \"key\": \"keyLedger/frmMain\", \"text\": "
            "\"frmMain\", \"image\": \"VBForm\", \"tag\": null, \"color\": null, \"children\": [\n"
            "              {\"kind\": \"hit\", \"key\": \"keyLedger/frmMain/8/24/8/26\", \"text\": "
            "\"m_Account.Owner = \\\"Zoë Müller\\\"\", \"image\": \"Code\", \"tag\": \"Code\", "
            "\"color\": null, \"startLine\": 8, \"startColumn\": 24, \"endLine\": 8, "
            "\"endColumn\": 26, \"path\": \"" +
                ShownPath(kExamples + "/Ledger/frmMain.frm") +
                "\", \"fileLine\": 57, \"fileColumn\": 24, \"fileEndLine\": 57, "
                "\"fileEndColumn\": 26, \"children\": []}\n"
                "            ]}\n"
                "        ]}\n"
                "    ]}\n"
                "]}\n");
  // A hit on a comment line carries the comment colour.
  const Outcome comment = Find({"--json", "running balance", kExamples + "/Sample.vbg"});
  EXPECT_NE(comment.out.find("\"color\": \"0x008000\""), std::string::npos) << comment.out;
}

TEST(TessalyFind, OutlineShowsEveryNodeWithItsAttributes) {
  const Outcome run = Find({"--outline", "-c", "Zo", kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_EQ(run.status, kFound);
  EXPECT_EQ(run.out.rfind("summary \"1 hits found.\" image=Info\n", 0), 0U) << run.out;
  EXPECT_NE(run.out.find("key=keyLedger/frmMain/8/24/8/26 image=Code tag=Code"), std::string::npos)
      << run.out;
}

TEST(TessalyFind, WarningsAboutTheProjectsFilesGoToStandardError) {
  const Outcome run =
      Find({"Balance", kExamples + "/Ledger/Ledger.vbp", kExamples + "/Sample.vbg"});
  // The second load of Ledger is skipped with a warning; LedgerKit still loads.
  EXPECT_EQ(run.status, kFound);
  EXPECT_NE(run.err.find("tessaly-find: warning: " + kExamples + "/Sample.vbg:2: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.out.find("\nLedgerKit\n"), std::string::npos);
}

// A stream buffer that takes nothing, like standard output on a full disk.
class FullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type /*c*/) override { return traits_type::eof(); }
  std::streamsize xsputn(const char* /*s*/, std::streamsize /*n*/) override { return 0; }
};

TEST(TessalyFind, AFailedWriteOfTheResultsIsAnError) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"Balance", kExamples + "/Sample.vbg"},
                                             {"--json", "Balance", kExamples + "/Sample.vbg"},
                                             {"NoSuchIdentifier", kExamples + "/Sample.vbg"},
                                             {"--help"}}) {
    FullBuffer full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(FindMain(arguments, out, err), kError) << arguments.front();
    EXPECT_EQ(err.str().rfind("tessaly-find: cannot write the results", 0), 0U) << err.str();
  }
}

TEST(TessalyFind, NothingLoadedIsAnErrorWithoutASummary) {
  host::files::TempDir dir;
  struct Case {
    std::vector<std::string> files;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"/no/such/Project.vbp"}, "tessaly-find: cannot read /no/such/Project.vbp"},
      {{"/no/such/Project.vbp", "/no/such/Group.vbg"},
       "tessaly-find: cannot read /no/such/Group.vbg"},
  };
#ifndef _WIN32
  // A FIFO as the project file: refused at once, not waited on.
  const std::string fifo = (dir.Path() / "Fifo.vbp").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({{fifo}, "cannot read " + fifo + ": is a FIFO, not a regular file\n"});
#endif
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"x"};
    arguments.insert(arguments.end(), c.files.begin(), c.files.end());
    const Outcome run = Find(arguments);
    EXPECT_EQ(run.status, kError);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

TEST(TessalyFind, ProblemsThatNeedTheirCauseNamedOrTheRestSearched) {
  host::files::TempDir dir;
  // Project "A/B" would make the key of component B of project A: it is skipped, and A is
  // still searched.
  dir.Write("G.vbg", "VBGROUP 5.0\r\nProject=AB.vbp\r\nProject=A.vbp\r\n");
  dir.Write("AB.vbp", "Type=Exe\r\nModule=C; C.bas\r\nName=\"A/B\"\r\n");
  dir.Write("C.bas", "Attribute VB_Name = \"C\"\r\nBalance = 1\r\n");
  dir.Write("A.vbp", "Type=Exe\r\nModule=B; B.bas\r\nName=\"A\"\r\n");
  dir.Write("B.bas", "Attribute VB_Name = \"B\"\r\nBalance = 2\r\n");
  const Outcome clash = Find({"Balance", (dir.Path() / "G.vbg").string()});
  EXPECT_EQ(clash.status, kFound) << clash.err;
  EXPECT_EQ(clash.out, "1 hits found.\nA\n  Modules\n    B\n      1:1: Balance = 2\n");
  EXPECT_NE(clash.err.find("its name A/B holds a \"/\""), std::string::npos) << clash.err;

  const Outcome escaped = Find({"x", (dir.Path() / "\x1B[2J.vbp").string()});
  EXPECT_EQ(escaped.status, kError);
  EXPECT_NE(escaped.err.find("\\x1B[2J.vbp"), std::string::npos) << escaped.err;
  EXPECT_EQ(escaped.err.find('\x1B'), std::string::npos) << escaped.err;
  const Outcome option = Find({"-\x1B[2J", "x", "y.vbp"});
  EXPECT_EQ(option.status, kError);
  EXPECT_EQ(option.err.rfind("tessaly-find: unknown option -\\x1B[2J\n", 0), 0U) << option.err;

  const Outcome encoding = Find({"--encoding", "", "x", kExamples + "/Sample.vbg"});
  EXPECT_EQ(encoding.status, kError);
  EXPECT_EQ(encoding.err, "tessaly-find: no encoding named: ''\n");
}

TEST(TessalyFind, SearchesEverySameNamedProjectAndTellsThemApartByTheirFiles) {
  const host::files::TempDir dir;
  for (const char* folder : {"one", "two"}) {
    dir.Write(std::string(folder) + "/Project1.vbp",
              "Type=Exe\r\nModule=Module1; Module1.bas\r\nName=\"Project1\"\r\n");
    dir.Write(std::string(folder) + "/Module1.bas",
              "Attribute VB_Name = \"Module1\"\r\nx = Total\r\n");
  }
  const std::string one = (dir.Path() / "one/Project1.vbp").string();
  const std::string two = (dir.Path() / "two/Project1.vbp").string();
  const auto shown = [](std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Project1 (" + path + ")";
  };
  const Outcome run = Find({"Total", one, two});
  EXPECT_EQ(run.status, kFound);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "2 hits found.\n" + shown(one) +
                         "\n  Modules\n    Module1\n      1:5: x = Total\n" + shown(two) +
                         "\n  Modules\n    Module1\n      1:5: x = Total\n");
  const Outcome json = Find({"--json", "Total", one, two});
  for (const std::string& path : {one, two}) {
    std::string escaped;
    for (const char c : shown(path)) {
      escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    std::string node = "\"kind\": \"project\", \"key\": \"key";
    node += escaped;
    node += "\", \"text\": \"";
    node += escaped;
    EXPECT_NE(json.out.find(node), std::string::npos) << json.out;
  }
}

// The tool window after a click on Find, with its toggles set by hand.
struct SearchedWindow {
  std::shared_ptr<host::memory::MemoryVbe> vbe = std::make_shared<host::memory::MemoryVbe>();
  std::shared_ptr<host::memory::RecordingPlatform> platform =
      std::make_shared<host::memory::RecordingPlatform>();
  finder::udUI window{std::make_shared<host::memory::MemorySettingsStore>(), platform};
};

std::unique_ptr<SearchedWindow> SearchInWindow(const std::string& text, bool wholeWord,
                                               bool matchCase, bool pattern, bool procedures,
                                               const std::string& group) {
  auto searched = std::make_unique<SearchedWindow>();
  host::files::ProjectLoader loader(searched->vbe->Model(), host::files::LoadOptions{});
  loader.Load(group);
  finder::udUI& window = searched->window;
  window.SetVBInstance(searched->vbe);
  for (auto [toggle, on] :
       {std::pair{&window.chWholeWord(), wholeWord}, std::pair{&window.chMatchCase(), matchCase},
        std::pair{&window.chPatternSearch(), pattern},
        std::pair{&window.chShowProcedures(), procedures}}) {
    if (on) {
      toggle->Click();
    }
  }
  window.Combo1().EditText(text);
  window.cmdSearch().Click();
  return searched;
}

// The tree the tool window shows after a click on Find.
std::string WindowOutline(const std::string& text, bool wholeWord, bool matchCase, bool pattern,
                          bool procedures, const std::string& group = kExamples + "/Sample.vbg") {
  const auto searched = SearchInWindow(text, wholeWord, matchCase, pattern, procedures, group);
  return search::RenderOutline(searched->window.TreeView1().Nodes());
}

// A search by tessaly-find's options and by the tool window's toggles.
struct SameSearch {
  std::vector<std::string> options;
  const char* text;
  bool wholeWord, matchCase, pattern, procedures;
};

TEST(TessalyFind, PrintsWhatTheToolWindowCopiesWithCopyAllResults) {
  const SameSearch cases[] = {
      {{"-P", "-w"}, "Owner", true, false, false, true},
      {{"-p"}, "Format?(*", false, false, true, false},
      {{}, "NoSuchIdentifier", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string group = kExamples + "/Sample.vbg";
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {c.text, group});
    const Outcome run = Find(arguments);
    const auto searched =
        SearchInWindow(c.text, c.wholeWord, c.matchCase, c.pattern, c.procedures, group);
    searched->window.RunTreeCommand(finder::TreeCommand::CopyAllResults);
    EXPECT_EQ(searched->platform->clipboard, run.out);
    EXPECT_NE(run.out.find('\n'), std::string::npos);
  }
}

TEST(TessalyFind, TheOutlineIsTheToolWindowsTreeForTheSameOptions) {
  const SameSearch cases[] = {
      {{"-P", "-w"}, "Owner", true, false, false, true},
      {{"-c"}, "Balance", false, true, false, false},
      {{"-p", "-c"}, "Format?(*", false, true, true, false},
      {{}, "NoSuchIdentifier", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--outline", c.text, kExamples + "/Sample.vbg"});
    const Outcome run = Find(arguments);
    EXPECT_EQ(run.out, WindowOutline(c.text, c.wholeWord, c.matchCase, c.pattern, c.procedures));
    EXPECT_NE(run.out.find('\n'), std::string::npos);
  }
}

TEST(ParseArguments, OptionsAnywhereAndOperandsInOrder) {
  const FindArguments a =
      ParseArguments({"-w", "Text", "--encoding=GBK", "a.vbp", "-P", "--", "-b.vbg", "--json"});
  EXPECT_TRUE(a.options.find.wholeWord);
  EXPECT_TRUE(a.options.showProcedures);
  EXPECT_FALSE(a.options.find.matchCase);
  EXPECT_EQ(a.encoding, "GBK");
  EXPECT_EQ(a.text, "Text");
  EXPECT_EQ(a.files, (std::vector<std::string>{"a.vbp", "-b.vbg", "--json"}));
  EXPECT_EQ(a.format, OutputFormat::Tree);
  EXPECT_THROW(ParseArguments({"", "a.vbp"}), UsageError);  // an empty text finds nothing
}

// A group of three projects with modules, classes and forms whose code repeats a few words in
// procedures, comments and on shared lines, with names and sizes that vary from file to file.
std::filesystem::path WriteGroup(const host::files::TempDir& dir) {
  const char* const words[] = {"Balance", "total", "Owner", "' note", "x = Total + 1", "Sub"};
  std::string group = "VBGROUP 5.0\r\n";
  for (int p = 0; p < 3; ++p) {
    const std::string project = "P" + std::to_string(p);
    std::string vbp = "Type=Exe\r\nName=\"" + project + "\"\r\n";
    for (int m = 0; m < 40; ++m) {
      const std::string name = (m % 3 == 0 ? "frm" : m % 3 == 1 ? "mod" : "C") + std::to_string(m);
      std::string code;
      for (int proc = 0; proc < 1 + (m * 7 + p) % 5; ++proc) {
        code += "Sub S" + std::to_string(proc) + "()\r\n";
        for (int line = 0; line < (m + proc) % 6; ++line) {
          code += std::string("  ") + words[(m + proc + line) % 6] + " " + words[(p + line) % 6] +
                  "\r\n";
        }
        code += "End Sub\r\n";
      }
      std::string file;
      if (m % 3 == 0) {
        file = name + ".frm";
        vbp += "Form=" + file + "\r\n";
        dir.Write(project + "/" + file, "VERSION 5.00\r\nBegin VB.Form " + name +
                                            "\r\nEnd\r\nAttribute VB_Name = \"" + name + "\"\r\n" +
                                            code);
      } else {
        file = name + (m % 3 == 1 ? ".bas" : ".cls");
        vbp += (m % 3 == 1 ? "Module=" : "Class=") + name + "; " + file + "\r\n";
        dir.Write(project + "/" + file, "Attribute VB_Name = \"" + name + "\"\r\n" + code);
      }
    }
    dir.Write(project + "/" + project + ".vbp", vbp);
    group += "Project=" + project + "\\" + project + ".vbp\r\n";
  }
  return dir.Write("Group.vbg", group);
}

// The finder run with the arguments on 1, 2 and 8 threads.
std::vector<Outcome> FindOnThreads(const std::vector<std::string>& arguments) {
  std::vector<Outcome> runs;
  for (const char* threads : {"1", "2", "8"}) {
    std::vector<std::string> withThreads = {"--threads", threads};
    withThreads.insert(withThreads.end(), arguments.begin(), arguments.end());
    runs.push_back(Find(withThreads));
  }
  return runs;
}

// Every run printed and ended as the first.
void ExpectAllAlike(const std::vector<Outcome>& runs) {
  for (const Outcome& run : runs) {
    EXPECT_EQ(run.out, runs[0].out);
    EXPECT_EQ(run.err, runs[0].err);
    EXPECT_EQ(run.status, runs[0].status);
  }
}

TEST(TessalyFind, TheTreeIsTheSameOnAnyNumberOfThreads) {
  host::files::TempDir dir;
  const std::string generated = WriteGroup(dir).string();
  const std::vector<std::vector<std::string>> searches = {{"total"},
                                                          {"-P", "Balance"},
                                                          {"-w", "-P", "total"},
                                                          {"-c", "Total"},
                                                          {"-w", "-P", "Owner"},
                                                          {"-p", "[A-Z]*"},
                                                          {"-p", "-P", "S#()"},
                                                          {"--max-hits", "7", "total"},
                                                          {"NoSuchWord"},
                                                          {"--max-hits", "1000", "-p", "?"}};
  for (const std::string& group : {kExamples + "/Sample.vbg", generated}) {
    for (const auto& search : searches) {
      SCOPED_TRACE(group + " " + search.back());
      std::vector<std::string> arguments = {"--outline"};
      arguments.insert(arguments.end(), search.begin(), search.end());
      arguments.push_back(group);
      const std::vector<Outcome> runs = FindOnThreads(arguments);
      if (group == generated && search.back() != "NoSuchWord") {
        EXPECT_NE(runs[0].out.find(" key=key"), std::string::npos);
      }
      ExpectAllAlike(runs);
    }
  }
}

// The projects of a group are read while the one before is added: each project's warnings must
// still come in the group's order, with every problem a project can have, on any number of
// threads.
TEST(TessalyFind, AGroupsWarningsComeInItsOrderOnAnyNumberOfThreads) {
  host::files::TempDir dir;
  // A project of 20 modules (enough for the workers), one of them missing, one named twice.
  const auto writeProject = [&](const std::string& name) {
    std::string vbp = "Type=Exe\r\nName=\"" + name + "\"\r\n";
    for (int m = 0; m < 20; ++m) {
      const std::string module = "M" + std::to_string(m);
      vbp += "Module=" + module + "; " + name + module + ".bas\r\n";
      const std::string vbName = m == 7 ? "M6" : module;
      if (m != 3) {
        dir.Write(name + module + ".bas", "Attribute VB_Name = \"" + vbName +
                                              "\"\r\nBalance = " + std::to_string(m) + "\r\n");
      }
    }
    dir.Write(name + ".vbp", vbp);
  };
  writeProject("One");
  writeProject("Two");
  dir.Write("Bad.vbp", "Name=\"Bad\"\r\n");  // no Type= line
  dir.Write("Slash.vbp", "Type=Exe\r\nName=\"A/B\"\r\n");
  // A byte that is not UTF-8 in a file marked UTF-8, told when the project's turn comes.
  dir.Write("Odd.vbp", "\xEF\xBB\xBFType=Exe\r\nName=\"Odd\"\r\nDescription=\"\xFF\"\r\n");
  dir.Write("G.vbg",
            "VBGROUP 5.0\r\nProject=One.vbp\r\nProject=Odd.vbp\r\nProject=Missing.vbp\r\n"
            "Project=Bad.vbp\r\n"
            "Project=One.vbp\r\nProject=Slash.vbp\r\nStartupProject=Two.vbp\r\n");
  const std::string group = (dir.Path() / "G.vbg").string();
  const std::vector<Outcome> runs = FindOnThreads({"Balance", group});
  const std::vector<std::string> inOrder = {"One.vbp:6: missing file 'OneM3.bas'",
                                            "a component named M6",
                                            "Odd.vbp: 1 byte(s) are not text",
                                            "missing project file 'Missing.vbp'",
                                            "Bad.vbp' skipped: not a VB6 project file",
                                            "One.vbp' skipped: it is loaded already",
                                            "its name A/B holds",
                                            "Two.vbp:6: missing file 'TwoM3.bas'"};
  std::size_t at = 0;
  for (const std::string& warning : inOrder) {
    const std::size_t found = runs[0].err.find(warning, at);
    ASSERT_NE(found, std::string::npos) << warning << " after " << at << " in\n" << runs[0].err;
    at = found;
  }
  EXPECT_NE(runs[0].out.find("\nTwo\n"), std::string::npos) << runs[0].out;
  ExpectAllAlike(runs);
}

// The finder keeps only the code that can hold a match of its search; the tree must be the one
// the tool window shows over all the code, for every kind of target.
TEST(TessalyFind, KeepingOnlyWhatCanMatchChangesNoTree) {
  host::files::TempDir dir;
  const std::string generated = WriteGroup(dir).string();
  // A project in Windows-1252 whose matches hold and neighbour characters outside ASCII.
  dir.Write("W/W.vbp", "Type=Exe\r\nModule=M; M.bas\r\nName=\"W\"\r\n");
  dir.Write("W/M.bas",
            "Attribute VB_Name = \"M\"\r\nSub Gr\xF6\xDF"
            "e()\r\n  t\xE9 = Total1\r\n  ' \xC9T\xC9 total\r\nEnd Sub\r\n"
            // A comment goes on in the next line, which is no header; a header goes on too.
            "' note _\r\nSub Total3()\r\nPublic _\r\nSub \xC9t\xE9(total)\r\n  x = 1\r\nEnd Sub\r\n"
            "Sub X2()\r\nEnd Sub");
  const std::string accented = (dir.Path() / "W" / "W.vbp").string();
  const struct {
    const char* text;
    bool wholeWord, matchCase, pattern, procedures;
  } cases[] = {
      {"total", false, false, false, false}, {"Total", true, true, false, false},
      {"Owner", true, false, false, true},   {"[A-Z]#", false, false, true, false},
      {"S#()", false, false, true, true},    {"?", false, false, true, false},
      {"*", false, false, true, false},      {"Größe", false, false, false, false},
      {"é", false, false, false, true},      {"É", false, true, false, false},
      {"total", false, false, false, true},  {"Total", true, false, false, true},
  };
  for (const std::string& group : {generated, accented}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(group + " " + c.text);
      std::vector<std::string> arguments = {"--outline"};
      for (const auto& [on, option] : {std::pair{c.wholeWord, "-w"}, std::pair{c.matchCase, "-c"},
                                       std::pair{c.pattern, "-p"}, std::pair{c.procedures, "-P"}}) {
        if (on) {
          arguments.emplace_back(option);
        }
      }
      arguments.insert(arguments.end(), {"--max-hits", "100000", c.text, group});
      const Outcome run = Find(arguments);
      EXPECT_EQ(run.out,
                WindowOutline(c.text, c.wholeWord, c.matchCase, c.pattern, c.procedures, group));
    }
  }
  // The accented project is found where the characters outside ASCII stand.
  EXPECT_NE(Find({"--outline", "é", accented}).out.find("té = Total1"), std::string::npos);
}

TEST(TessalyFind, AtTheHitLimitTheSearchStopsKeepsItsHitsAndSaysSo) {
  for (const char* threads : {"1", "4"}) {
    const Outcome run =
        Find({"--threads", threads, "--max-hits", "3", "-w", "Owner", kExamples + "/Sample.vbg"});
    EXPECT_EQ(run.status, kFound);
    EXPECT_EQ(run.err,
              "tessaly-find: the search stopped at 3 hits (--max-hits); there are more, which "
              "are not shown\n");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "3 hits found. The search stopped at its limit of 3 hits; there are more.");
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), ':') / 2, 3);  // "line:column: "
    // Exactly as many hits as found: nothing is said.
    const Outcome all =
        Find({"--threads", threads, "--max-hits", "5", "-w", "Owner", kExamples + "/Sample.vbg"});
    EXPECT_EQ(all.err, "");
    EXPECT_EQ(all.out.substr(0, all.out.find('\n')), "5 hits found.");
  }
}

TEST(ParseArguments, ThreadsAndTheHitLimitAreWholeNumbersFromOne) {
  const FindArguments defaults = ParseArguments({"x", "a.vbp"});
  EXPECT_EQ(defaults.threads, 0U);  // one per core
  EXPECT_EQ(defaults.maxHits, 1000000);
  const FindArguments given = ParseArguments({"-j", "3", "--max-hits=12", "x", "a.vbp"});
  EXPECT_EQ(given.threads, 3U);
  EXPECT_EQ(given.maxHits, 12);
  EXPECT_EQ(ParseArguments({"--threads=2", "--max-hits", "2147483647", "x", "a.vbp"}).maxHits,
            2147483647);
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"-j", "0", "x", "a.vbp"},
                                             {"--threads=-1", "x", "a.vbp"},
                                             {"--max-hits", "many", "x", "a.vbp"},
                                             {"--max-hits", "2147483648", "x", "a.vbp"},
                                             {"--max-hits=", "x", "a.vbp"},
                                             {"x", "a.vbp", "--threads"}}) {
    EXPECT_THROW(ParseArguments(bad), UsageError) << bad.front();
  }
}

TEST(ParseArguments, ASearchTextThatIsNotUtf8IsRefusedWithAClearError) {
  // Windows-1252 bytes, a cut-off sequence, an overlong "/", an encoded surrogate.
  for (const char* text : {"Gr\xF6\xDF"
                           "e",
                           "caf\xC3", "\xC0\xAF", "\xED\xA0\x80"}) {
    const Outcome run = Find({text, kExamples + "/Sample.vbg"});
    EXPECT_EQ(run.status, kError) << text;
    EXPECT_EQ(run.err.rfind("tessaly-find: the search text is not valid UTF-8\n", 0), 0U)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(ParseArguments({"Größe \xE2\x82\xAC \xF0\x9F\x98\x80", "a.vbp"}).text, "Größe € 😀");
}

}  // namespace
}  // namespace tessaly::tools
