#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "code/utf8.h"
#include "host/files/tests/temp_dir.h"
#include "office/testing/container_writer.h"
#include "tools/find/tests/run_find.h"

namespace tessaly::tools {
namespace {

using office::ModuleKind;
using office::testing::ContainerKind;
namespace writer = office::testing;

const std::string kExamples = TESSALY_EXAMPLES_DIR;

writer::ProjectPlan Workbook() {
  writer::ProjectPlan plan;
  plan.name = "Accounts";
  plan.modules = {
      writer::Module("Sheet1",
                     "Attribute VB_Name = \"Sheet1\"\r\nAttribute VB_Base = "
                     "\"0{00020820-0000-0000-C000-000000000046}\"\r\n"
                     "Private Sub Worksheet_Change(ByVal Target As Range)\r\n"
                     "  Range(\"B1\") = Balance()\r\nEnd Sub\r\n",
                     ModuleKind::Document),
      writer::Module("modBalance",
                     "Attribute VB_Name = \"modBalance\"\r\nOption Explicit\r\n"
                     "' The running balance.\r\nPublic Function Balance() As Currency\r\n"
                     "  Balance = 42\r\nEnd Function\r\n",
                     ModuleKind::Standard),
      writer::Module("ufEntry",
                     "Attribute VB_Name = \"ufEntry\"\r\nPrivate Sub cmdOk_Click()\r\n"
                     "  MsgBox Balance()\r\nEnd Sub\r\n",
                     ModuleKind::Form),
  };
  return plan;
}

TEST(TessalyFindDocuments, SearchesADocumentBesideAProjectWithTheSameTree) {
  host::files::TempDir dir;
  const auto book =
      dir.Write("Accounts.xlsm",
                writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(Workbook())));
  const Outcome run =
      Find({"-P", "-w", "Balance", book.string(), kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_EQ(run.status, kFound);
  EXPECT_EQ(run.err, "");
  const std::string document =
      "Accounts (Accounts.xlsm)\n"
      "  Microsoft Excel Objects\n"
      "    Sheet1\n"
      "      Worksheet_Change\n"
      "        2:17: Range(\"B1\") = Balance()\n"
      "  Modules\n"
      "    modBalance\n"
      "      Balance\n"
      "        2:15: ' The running balance.\n"
      "        3:17: Public Function Balance() As Currency\n"
      "        4:3: Balance = 42\n"
      "  Forms\n"
      "    ufEntry\n"
      "      cmdOk_Click\n"
      "        2:10: MsgBox Balance()\n";
  EXPECT_NE(run.out.find(document), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nLedger\n"), std::string::npos) << run.out;

  const Outcome json = Find({"--json", "Balance", book.string()});
  EXPECT_NE(json.out.find("\"text\": \"Accounts (Accounts.xlsm)\", \"image\": \"DocObject\""),
            std::string::npos)
      << json.out;
  const Outcome outline = Find({"--outline", "Balance", book.string()});
  EXPECT_NE(outline.out.find("group \"Microsoft Excel Objects\""), std::string::npos)
      << outline.out;
}

TEST(TessalyFindDocuments, TheSampleWorkbookHoldsTheSampleModules) {
  const Outcome run = Find({"-w", "Balance", kExamples + "/Ledger.xlsm"});
  EXPECT_EQ(run.status, kFound);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.rfind("9 hits found.\nLedgerBook (Ledger.xlsm)\n  Microsoft Excel Objects\n"
                          "    ThisWorkbook\n      3:21: ' Shows the opening balance when the "
                          "workbook opens.\n",
                          0),
            0U)
      << run.out;
  EXPECT_NE(run.out.find("  Class Modules\n    CAccount\n"), std::string::npos);
}

TEST(TessalyFindDocuments, ADocumentThatCannotBeReadIsAnErrorAndTheRestIsSearched) {
  host::files::TempDir dir;
  const auto locked = dir.Write("Locked.xlsm", writer::EncryptedPackage());
  const auto plain = dir.Write("Plain.docx", writer::PackageWithoutMacros(ContainerKind::Docm));
  const Outcome run =
      Find({"Balance", locked.string(), plain.string(), kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_EQ(run.status, kError);
  EXPECT_NE(run.out.find("Ledger"), std::string::npos);
  EXPECT_EQ(run.err, "tessaly-find: " + locked.string() +
                         ": it is encrypted with a password; save it without one to search its "
                         "macros\ntessaly-find: warning: " +
                         plain.string() + ": the document has no macros (no VBA project)\n");
  const Outcome onlyPlain = Find({"Balance", plain.string()});
  EXPECT_EQ(onlyPlain.status, kNotFound);
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(TessalyFindDocuments, ExportWritesEachModuleAsStoredByKind) {
  host::files::TempDir dir;
  writer::ProjectPlan plan = Workbook();
  plan.codePage = 1251;
  plan.modules[1].source += "' \xD0\xE0\xE7\r\n";  // Cyrillic, as the code page stores it
  plan.modules.push_back(
      writer::Module("Escape", "Attribute VB_Name = \"..\\..\\evil\"\r\n", ModuleKind::Standard));
  const auto book = dir.Write(
      "in/Accounts.xls", writer::Document(ContainerKind::Xls, writer::WriteProjectStreams(plan)));
  const auto out = dir.Path() / "out";
  const Outcome run = Find({"--export", out.string(), book.string()});
  EXPECT_EQ(run.status, kError) << run.err;  // one module is left out
  EXPECT_EQ(ReadFile(out / "Accounts.xls" / "Sheet1.cls"), plan.modules[0].source);
  EXPECT_EQ(ReadFile(out / "Accounts.xls" / "modBalance.bas"), plan.modules[1].source);
  EXPECT_EQ(ReadFile(out / "Accounts.xls" / "ufEntry.frm"), plan.modules[2].source);
  EXPECT_NE(run.err.find("module '..\\..\\evil' not exported"), std::string::npos) << run.err;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(files, 4U);  // the document and its three modules
}

TEST(TessalyFindDocuments, ExportWritesNothingThroughALinkInItsFolder) {
  host::files::TempDir dir;
  const auto book =
      dir.Write("Accounts.xlsm",
                writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(Workbook())));
  const auto victim = dir.Write("victim.txt", "precious\n");
  const auto out = dir.Path() / "out";
  std::filesystem::create_directories(out / "Accounts.xlsm");
  std::error_code noLinks;
  std::filesystem::create_symlink(victim, out / "Accounts.xlsm" / "modBalance.bas", noLinks);
  if (noLinks) {
    GTEST_SKIP() << "no symbolic links here";
  }
  const Outcome run = Find({"--export", out.string(), book.string()});
  EXPECT_EQ(run.status, kError);
  EXPECT_NE(run.err.find("cannot write " + (out / "Accounts.xlsm" / "modBalance.bas").string() +
                         ": it is a symbolic link"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(victim), "precious\n");
  EXPECT_EQ(ReadFile(out / "Accounts.xlsm" / "Sheet1.cls"), Workbook().modules[0].source);

  // The document's folder a link elsewhere: nothing is written there.
  const auto elsewhere = dir.Path() / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  const auto other = dir.Path() / "other";
  std::filesystem::create_directories(other);
  std::filesystem::create_directory_symlink(elsewhere, other / "Accounts.xlsm");
  const Outcome linked = Find({"--export", other.string(), book.string()});
  EXPECT_EQ(linked.status, kError);
  EXPECT_NE(linked.err.find("cannot write into " + (other / "Accounts.xlsm").string()),
            std::string::npos)
      << linked.err;
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(TessalyFindDocuments, ExportSaysWhatGivenItDidNotExport) {
  host::files::TempDir dir;
  const auto book =
      dir.Write("Accounts.xlsm",
                writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(Workbook())));
  const auto plain = dir.Write("Plain.docx", writer::PackageWithoutMacros(ContainerKind::Docm));
  const std::string project = kExamples + "/Ledger/Ledger.vbp";
  const auto out = dir.Path() / "out";
  struct Case {
    std::vector<std::string> files;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{book.string()}, kFound, ""},
      {{book.string(), book.string()}, kFound, "is loaded already"},  // the same document twice
      {{project}, kError, project + ": nothing exported: it is no Office document with macros"},
      {{book.string(), plain.string()}, kError, plain.string() + ": nothing exported"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--export", out.string()};
    arguments.insert(arguments.end(), c.files.begin(), c.files.end());
    const Outcome run = Find(arguments);
    EXPECT_EQ(run.status, c.status) << c.files.back() << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.files.back() << "\n" << run.err;
  }
}

TEST(TessalyFindDocuments, ExportWritesDocumentsOfOneFileNameEachToItsOwnFolder) {
  host::files::TempDir dir;
  const std::string document =
      writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(Workbook()));
  std::vector<std::string> arguments = {"--export", (dir.Path() / "out").string()};
  for (const char* user : {"alice", "bob", "carol", "dave", "erin"}) {
    arguments.push_back(dir.Write(std::string(user) + "/XLSTART/PERSONAL.XLSB", document).string());
  }
  const Outcome run = Find(arguments);
  EXPECT_EQ(run.status, kFound) << run.err;
  for (const char* user : {"alice", "bob", "carol", "dave", "erin"}) {
    EXPECT_EQ(ReadFile(dir.Path() / "out" / ("PERSONAL.XLSB (" + std::string(user) + "_XLSTART)") /
                       "modBalance.bas"),
              Workbook().modules[1].source)
        << user;
  }
}

TEST(TessalyFindDocuments, AModuleNamedWithASlashIsLeftOutAndEveryOutputStaysWhole) {
  host::files::TempDir dir;
  writer::ProjectPlan plan = Workbook();
  plan.modules.push_back(writer::Module("modSlash", "Attribute VB_Name = \"a/b\"\r\n' Balance\r\n",
                                        ModuleKind::Standard));
  plan.modules.push_back(writer::Module("x/y", "' Balance\r\n", ModuleKind::Standard));
  plan.modules.back().streamName = "modDir";  // named by its dir record
  const auto book = dir.Write(
      "Accounts.xlsm", writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(plan)));
  const std::string baseline = (dir.Path() / "known.txt").string();
  for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
           {},
           {"--json"},
           {"--vimgrep"},
           {"--count"},
           {"-l"},
           {"--code"},
           {"-C", "1"},
           {"--designers"},
           {"-P"},
           {"--write-baseline", baseline},
       }) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"Balance", book.string()});
    const Outcome run = Find(arguments);
    const std::string shown = options.empty() ? "(tree)" : options[0];
    EXPECT_EQ(run.status, kFound) << shown << "\n" << run.err;
    EXPECT_EQ(run.err,
              "tessaly-find: warning: " + book.string() +
                  ": module 'modSlash' skipped: its name a/b holds a \"/\", which no VB "
                  "name does\ntessaly-find: warning: " +
                  book.string() +
                  ": module 'modDir' skipped: its name x/y holds a \"/\", which no VB name "
                  "does\n")
        << shown;
  }
  const Outcome json = Find({"--json", "Balance", book.string()});
  EXPECT_EQ(json.out.substr(json.out.size() - 2), "}\n");
}

#ifndef _WIN32
// (Windows allows no control character and nothing but UTF-16 in a path.)
TEST(TessalyFindDocuments, NamesAndPathsCannotSplitARecordOrReachTheTerminal) {
  host::files::TempDir dir;
  writer::ProjectPlan plan = Workbook();
  plan.name = "Proj\x1B[2J";
  plan.modules.push_back(writer::Module(
      "modEvil", "Attribute VB_Name = \"Mod\x1B]0;x\x07\"\r\n' Balance\tdue\x1B[31m\r\n",
      ModuleKind::Standard));
  const auto book =
      dir.Write("in\nvalid\x1B[1m\xFF/Book.xlsm",
                writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(plan)));
  const std::string shownPath = "in\\x0Avalid\\x1B[1m\xFF/Book.xlsm";
  struct Case {
    std::vector<std::string> options;
    std::size_t lines;  // of the output
    std::string holds;
  };
  const std::vector<Case> cases = {
      {{}, 15, "    Mod\\x1B]0;x\\x07\n      1:3: ' Balance\tdue\\x1B[31m\n"},
      {{"-C", "1"}, 21, "      1:3: ' Balance\tdue\\x1B[31m\n"},
      {{"--color=always"}, 15, "Mod\\x1B]0;x\\x07"},
      {{"--vimgrep"}, 6, shownPath + ":1:3:' Balance\tdue\\x1B[31m\n"},
      {{"-l"}, 4, shownPath + "\n"},
      {{"--count"}, 5, "Proj\\x1B[2J (Book.xlsm)/Mod\\x1B]0;x\\x07: 1\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"Balance", book.string()});
    const Outcome run = Find(arguments);
    const std::string shown = c.options.empty() ? "(tree)" : c.options[0];
    EXPECT_EQ(run.status, kFound) << shown << run.err;
    EXPECT_NE(run.out.find(c.holds), std::string::npos) << shown << "\n" << run.out;
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines)
        << shown << "\n"
        << run.out;
    // Only the colours that the finder itself asked for.
    std::string rest = run.out;
    for (std::size_t at; (at = rest.find("\x1B[")) != std::string::npos;) {
      const std::size_t end = rest.find('m', at);
      ASSERT_NE(end, std::string::npos) << shown;
      const std::string code = rest.substr(at + 2, end - at - 2);
      EXPECT_TRUE(code.find_first_not_of("0123456789;") == std::string::npos && code != "2J")
          << shown << ": " << code;
      rest.erase(at, end - at + 1);
    }
    EXPECT_EQ(rest.find('\x1B'), std::string::npos) << shown;
  }
  const Outcome json = Find({"--json", "Balance", book.string()});
  EXPECT_TRUE(code::IsValidUtf8(json.out));
  EXPECT_NE(json.out.find("/in\\nvalid\\u001B[1m\\\\xFF/Book.xlsm\""), std::string::npos)
      << json.out;
}
#endif

}  // namespace
}  // namespace tessaly::tools
