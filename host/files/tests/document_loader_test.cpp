#include <gtest/gtest.h>

#include <algorithm>

#include "host/files/loader.h"
#include "host/files/tests/temp_dir.h"
#include "office/testing/container_writer.h"

namespace tessaly::host::files {
namespace {

using office::ModuleKind;
using office::testing::ContainerKind;
namespace writer = office::testing;

// A module's source as Office stores it: its attributes, then its code.
std::string Source(const std::string& name, const std::string& code, bool isClass = false) {
  std::string source = "Attribute VB_Name = \"" + name + "\"\r\n";
  if (isClass) {
    source +=
        "Attribute VB_Base = \"0{00020820-0000-0000-C000-000000000046}\"\r\n"
        "Attribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
        "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = True\r\n";
  }
  return source + code;
}

// A long standard module: Sub S0 ... with a distinct line at the end.
std::string LongCode(std::size_t bytes) {
  std::string code;
  for (int i = 0; code.size() < bytes; ++i) {
    code += "Sub S" + std::to_string(i) + "()\r\n  Total = Total + " + std::to_string(i) +
            "\r\nEnd Sub\r\n";
  }
  return code + "Sub LastOne()\r\n  Balance = 1\r\nEnd Sub\r\n";
}

struct Loaded {
  std::shared_ptr<memory::ProjectsModel> model = std::make_shared<memory::ProjectsModel>();
  std::vector<std::string> warnings;
  std::vector<LoadedDocument> documents;
};

Loaded Load(const std::vector<std::filesystem::path>& files, bool keepSources = false,
            bool lockLocked = false) {
  Loaded loaded;
  LoadOptions options;
  options.keepDocumentSources = keepSources;
  options.lockProjectsLockedForViewing = lockLocked;
  ProjectLoader loader(*loaded.model, options);
  for (const auto& file : files) {
    loader.Load(file);
  }
  for (const auto& warning : loader.Warnings()) {
    loaded.warnings.push_back(warning.Text());
  }
  loaded.documents = loader.Documents();
  return loaded;
}

// The text of a component's line, as the code pane shows it.
std::string Line(memory::ProjectsModel& model, const std::string& project,
                 const std::string& component, std::int32_t line) {
  return model.Projects()->Find(project)->Components()->Find(component)->Module()->Lines(line, 1);
}

struct CodePageCase {
  std::uint16_t codePage;
  std::string encodedName;  // a module name in that code page
  std::string utf8Name;
  std::string encodedText;  // a string literal in that code page
  std::string utf8Text;
};

const CodePageCase kCodePages[] = {
    {1252, "Modul\xE9", "Modul\xC3\xA9", "Caf\xE9", "Caf\xC3\xA9"},
    {1251, "\xCC\xEE\xE4\xF3\xEB\xFC", "\xD0\x9C\xD0\xBE\xD0\xB4\xD1\x83\xD0\xBB\xD1\x8C",
     "\xD0\xE0\xE7", "\xD0\xA0\xD0\xB0\xD0\xB7"},
    {932, "\x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B",
     "\xE3\x83\xA2\xE3\x82\xB8\xE3\x83\xA5\xE3\x83\xBC\xE3\x83\xAB", "\x8E\x63\x8D\x82",
     "\xE6\xAE\x8B\xE9\xAB\x98"},
};

writer::ProjectPlan Workbook(const CodePageCase& page) {
  writer::ProjectPlan plan;
  plan.name = "Ledger";
  plan.codePage = page.codePage;
  plan.modules = {
      writer::Module("ThisWorkbook",
                     Source("ThisWorkbook", "Private Sub Workbook_Open()\r\nEnd Sub\r\n", true),
                     ModuleKind::Document),
      writer::Module(page.encodedName,
                     Source(page.encodedName,
                            "Sub Show()\r\n  MsgBox \"" + page.encodedText + "\"\r\nEnd Sub\r\n"),
                     ModuleKind::Standard),
      // MODULENAME and the PROJECT stream say "cstatement", its stream and VB_Name "CStatement".
      writer::Module("cstatement",
                     Source("CStatement",
                            "Public Function Balance() As Currency\r\n"
                            "Attribute Balance.VB_Description = \"The balance\"\r\n"
                            "  Balance = 0\r\nEnd Function\r\n",
                            true),
                     ModuleKind::Class),
      writer::Module("ufPeriod", Source("ufPeriod", "Private Sub UserForm_Click()\r\nEnd Sub\r\n"),
                     ModuleKind::Form),
      writer::Module("modLong4K", Source("modLong4K", LongCode(5000)), ModuleKind::Standard),
      writer::Module("modLong10K", Source("modLong10K", LongCode(12000)), ModuleKind::Standard),
  };
  plan.modules[1].streamName = page.utf8Name;
  plan.modules[2].streamName = "CStatement";
  plan.modules[5].rawChunks = true;
  return plan;
}

TEST(DocumentLoader, LoadsTheProjectAsTheEditorShowsItFromEveryContainerAndCodePage) {
  struct Container {
    ContainerKind kind;
    const char* file;
    std::int32_t documentType;
  };
  const Container containers[] = {
      {ContainerKind::Xlsm, "Book.xlsm", kExcelDocumentModule},
      {ContainerKind::Xlsb, "Book.xlsb", kExcelDocumentModule},
      {ContainerKind::Xls, "Book.xls", kExcelDocumentModule},
      {ContainerKind::Docm, "Report.docm", kWordDocumentModule},
      {ContainerKind::Doc, "Report.doc", kWordDocumentModule},
      {ContainerKind::Pptm, "Deck.pptm", kPowerPointDocumentModule},
  };
  for (const Container& container : containers) {
    for (const CodePageCase& page : kCodePages) {
      SCOPED_TRACE(std::string(container.file) + " in code page " + std::to_string(page.codePage));
      TempDir dir;
      const auto file =
          dir.Write(container.file,
                    writer::Document(container.kind, writer::WriteProjectStreams(Workbook(page))));
      Loaded loaded = Load({file});
      EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front();
      const std::string project = std::string("Ledger (") + container.file + ")";
      const auto found = loaded.model->Projects()->Find(project);
      ASSERT_TRUE(found);
      EXPECT_EQ(found->Type(), kHostProject);
      std::vector<std::pair<std::string, std::int32_t>> components;
      for (const auto& c : found->Components()->All()) {
        components.emplace_back(c->StoredName(), c->Type());
      }
      const std::vector<std::pair<std::string, std::int32_t>> expected = {
          {"ThisWorkbook", container.documentType},
          {page.utf8Name, kStdModule},
          {"CStatement", kClassModule},
          {"ufPeriod", kMSForm},
          {"modLong4K", kStdModule},
          {"modLong10K", kStdModule},
      };
      EXPECT_EQ(components, expected);
      // Attribute lines are hidden, module and member ones alike; text is decoded.
      EXPECT_EQ(Line(*loaded.model, project, page.utf8Name, 2),
                "  MsgBox \"" + page.utf8Text + "\"");
      EXPECT_EQ(Line(*loaded.model, project, "CStatement", 2), "  Balance = 0");
      auto longModule = loaded.model->Projects()->Find(project)->Components()->Find("modLong10K");
      FindRange range;
      ASSERT_TRUE(longModule->Module()->Find("Balance", range, false, false, false));
      ProcKind kind = ProcKind::Let;
      EXPECT_EQ(longModule->Module()->ProcOfLine(range.startLine, kind), "LastOne");
      EXPECT_EQ(range.startLine, longModule->Module()->CountOfLines() - 1);
    }
  }
}

TEST(DocumentLoader, RecognisesADocumentByItsContentAndMixesWithProjectFiles) {
  TempDir dir;
  const auto document = dir.Write(
      "macros.dat",
      writer::Document(ContainerKind::Xls, writer::WriteProjectStreams(Workbook(kCodePages[0]))));
  const auto project =
      dir.Write("App.vbp", "Type=Exe\r\nModule=modMain; main.bas\r\nName=\"App\"\r\n");
  dir.Write("main.bas", "Attribute VB_Name = \"modMain\"\r\nSub Main()\r\nEnd Sub\r\n");
  Loaded loaded = Load({project, document}, true);
  EXPECT_TRUE(loaded.warnings.empty());
  ASSERT_EQ(loaded.model->Projects()->All().size(), 2U);
  EXPECT_TRUE(loaded.model->Projects()->Find("App"));
  EXPECT_TRUE(loaded.model->Projects()->Find("Ledger (macros.dat)"));
  ASSERT_EQ(loaded.documents.size(), 1U);
  EXPECT_EQ(loaded.documents[0].projectName, "Ledger (macros.dat)");
  ASSERT_EQ(loaded.documents[0].modules.size(), 6U);
  EXPECT_EQ(loaded.documents[0].modules[1].name, "Modul\xC3\xA9");
  EXPECT_EQ(loaded.documents[0].modules[1].source, Workbook(kCodePages[0]).modules[1].source);
}

TEST(DocumentLoader, WarnsOfWhatItWentPastAndLoadsTheRest) {
  writer::ProjectPlan plan = Workbook(kCodePages[0]);
  plan.modules[3].withoutSource = true;
  writer::ProjectStreams streams = writer::WriteProjectStreams(plan);
  for (auto& [name, bytes] : streams.vba) {
    if (name == "modLong4K") {
      bytes.resize(bytes.size() - 10);  // its last chunk runs past its stream
    }
  }
  TempDir dir;
  const auto broken = dir.Write("Broken.xlsm", writer::Document(ContainerKind::Xlsm, streams));
  const auto plain = dir.Write("Plain.xlsx", writer::PackageWithoutMacros(ContainerKind::Xlsm));
  const auto twice = dir.Write("sub/Broken.xlsm", writer::Document(ContainerKind::Xlsm, streams));
  Loaded loaded = Load({broken, plain, twice});
  ASSERT_EQ(loaded.warnings.size(), 5U);
  EXPECT_EQ(loaded.warnings[0], broken.string() +
                                    ": module 'ufPeriod' skipped: its source text is missing; "
                                    "only its compiled form is there");
  EXPECT_EQ(loaded.warnings[1].rfind(broken.string() +
                                         ": module 'modLong4K' skipped: its source text cannot "
                                         "be read: compressed data at offset ",
                                     0),
            0U)
      << loaded.warnings[1];
  EXPECT_EQ(loaded.warnings[2], plain.string() + ": the document has no macros (no VBA project)");
  const auto project = loaded.model->Projects()->Find("Ledger (Broken.xlsm)");
  ASSERT_TRUE(project);
  EXPECT_EQ(project->Components()->All().size(), 4U);
  // The document of the same file name in another folder is named by its path.
  std::string path = twice.string();
  std::replace(path.begin(), path.end(), '/', '\\');
  EXPECT_TRUE(loaded.model->Projects()->Find("Ledger (" + path + ")"));
  // The same document again is skipped.
  Loaded again = Load({broken, broken, dir.Path() / "sub" / ".." / "Broken.xlsm"});
  EXPECT_EQ(again.model->Projects()->All().size(), 1U);
  EXPECT_EQ(again.warnings.back(), (dir.Path() / "sub" / ".." / "Broken.xlsm").string() +
                                       ": skipped: it is loaded already");
}

TEST(DocumentLoader, ANameThatHoldsASlashIsRefusedAsNoVbNameDoes) {
  writer::ProjectPlan plan;
  plan.modules = {
      writer::Module("modGood", Source("modGood", "' Balance\r\n"), ModuleKind::Standard),
      writer::Module("modSlash", Source("a/b", "' Balance\r\n"), ModuleKind::Standard),
      writer::Module("x/y", "' Balance\r\n", ModuleKind::Standard),  // named by its dir record
  };
  plan.modules[2].streamName = "modDir";
  TempDir dir;
  const auto book = dir.Write(
      "Book.xlsm", writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(plan)));
  plan.name = "Evil/Project";
  const auto evil = dir.Write(
      "Evil.xlsm", writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(plan)));
  Loaded loaded = Load({book, evil});
  EXPECT_EQ(
      loaded.warnings,
      (std::vector<std::string>{
          book.string() +
              ": module 'modSlash' skipped: its name a/b holds a \"/\", which no VB name does",
          book.string() +
              ": module 'modDir' skipped: its name x/y holds a \"/\", which no VB name does",
          evil.string() + ": skipped: its project's name Evil/Project holds a \"/\", which "
                          "no VB name does"}));
  ASSERT_EQ(loaded.model->Projects()->All().size(), 1U);
  const auto& components = loaded.model->Projects()->All()[0]->Components()->All();
  ASSERT_EQ(components.size(), 1U);
  EXPECT_EQ(components[0]->StoredName(), "modGood");
}

// A project locked for viewing: searched from the command line, refused as the VBA editor does
// where the loader is asked to lock it (the stand-in VBA editor).
TEST(DocumentLoader, AProjectLockedForViewingIsLockedOnlyWhenAsked) {
  writer::ProjectPlan plan;
  plan.modules = {
      writer::Module("modHidden", Source("modHidden", "' Balance\r\n"), ModuleKind::Standard)};
  plan.lockedForViewing = true;
  TempDir dir;
  const auto locked = dir.Write(
      "Locked.xlsm", writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(plan)));
  plan.lockedForViewing = false;
  const auto open = dir.Write(
      "Open.xlsm", writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(plan)));
  for (const bool lock : {false, true}) {
    SCOPED_TRACE(lock ? "locked when asked" : "read whole");
    Loaded loaded = Load({locked, open}, false, lock);
    const auto& projects = loaded.model->Projects()->All();
    ASSERT_EQ(projects.size(), 2U);
    EXPECT_EQ(projects[0]->Protection(), lock ? kProtectionLocked : kProtectionNone);
    EXPECT_EQ(projects[1]->Protection(), kProtectionNone);
    if (lock) {
      EXPECT_THROW(projects[0]->VBComponents(), base::Error);
    } else {
      EXPECT_EQ(projects[0]->VBComponents()->Enumerate().size(), 1U);
    }
    EXPECT_EQ(projects[1]->VBComponents()->Enumerate().size(), 1U);
  }
}

TEST(DocumentLoader, AMalformedDirRecordKeepsTheModulesBeforeIt) {
  const writer::ProjectPlan plan = Workbook(kCodePages[0]);
  writer::ProjectStreams streams = writer::WriteProjectStreams(plan);
  const std::string dir = writer::DirStream(plan);
  for (auto& [name, bytes] : streams.vba) {
    if (name == "dir") {
      // Cut inside the records of the third module, CStatement.
      bytes = writer::Compress(dir.substr(0, dir.find("cstatement") + 40));
    }
  }
  TempDir temp;
  const auto file = temp.Write("Cut.docm", writer::Document(ContainerKind::Docm, streams));
  Loaded loaded = Load({file});
  ASSERT_EQ(loaded.warnings.size(), 1U);
  EXPECT_EQ(loaded.warnings[0].rfind(file.string() + ": dir stream at offset ", 0), 0U);
  EXPECT_NE(loaded.warnings[0].find("the modules after it are not read"), std::string::npos)
      << loaded.warnings[0];
  EXPECT_EQ(loaded.model->Projects()->Find("Ledger (Cut.docm)")->Components()->All().size(), 2U);
}

TEST(DocumentLoader, AModuleWithoutItsVbNameIsNamedByItsDirRecord) {
  writer::ProjectPlan plan;
  plan.modules = {writer::Module("modBare", "Sub Bare()\r\nEnd Sub\r\n", ModuleKind::Standard)};
  TempDir temp;
  const auto file = temp.Write(
      "Bare.xls", writer::Document(ContainerKind::Xls, writer::WriteProjectStreams(plan)));
  Loaded loaded = Load({file});
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_EQ(Line(*loaded.model, "VBAProject (Bare.xls)", "modBare", 1), "Sub Bare()");
}

TEST(DocumentLoader, TellsTheBytesThatAreNotTextOfEveryModule) {
  // UTF-8 (code page 65001) leaves a lone byte over 0x7F undefined; the module after the first
  // one with such bytes has some too, and the last one none.
  writer::ProjectPlan plan;
  plan.codePage = 65001;
  plan.modules = {
      writer::Module("modA", Source("modA", "' \xFF\xFE here\r\n"), ModuleKind::Standard),
      writer::Module("modB", Source("modB", "' \xFF there\r\n"), ModuleKind::Standard),
      writer::Module("modC", Source("modC", "' clean\r\n"), ModuleKind::Standard),
  };
  TempDir temp;
  const auto file = temp.Write(
      "Bytes.xlsm", writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(plan)));
  const Loaded loaded = Load({file});
  EXPECT_EQ(loaded.warnings,
            (std::vector<std::string>{
                file.string() + ": module 'modA': 2 byte(s) are not text in UTF-8 and were read "
                                "as U+FFFD",
                file.string() + ": module 'modB': 1 byte(s) are not text in UTF-8 and were read "
                                "as U+FFFD"}));
}

TEST(DocumentLoader, ReadsAPackageWhoseMemberNamesHaveBackslashes) {
  TempDir temp;
  const auto file = temp.Write(
      "AddIn.xlsm", writer::PackageWithBackslashNames(
                        ContainerKind::Xlsm, writer::WriteProjectStreams(Workbook(kCodePages[0]))));
  const Loaded loaded = Load({file});
  EXPECT_TRUE(loaded.warnings.empty());
  const auto project = loaded.model->Projects()->Find("Ledger (AddIn.xlsm)");
  ASSERT_TRUE(project);
  EXPECT_EQ(project->Components()->All().size(), 6U);
}

TEST(DocumentLoader, RefusesADocumentItCannotReadNamingIt) {
  TempDir dir;
  struct Row {
    const char* file;
    std::string bytes;
    const char* reason;
  };
  const Row rows[] = {
      {"Locked.xlsm", writer::EncryptedPackage(), "encrypted with a password"},
      {"Old.ppt", writer::PowerPointPresentation(), "PowerPoint 97-2003"},
      {"Cut.xlsm",
       writer::Document(ContainerKind::Xlsm, writer::WriteProjectStreams(Workbook(kCodePages[0])))
           .substr(0, 3000),
       "damaged zip"},
  };
  for (const Row& row : rows) {
    const auto file = dir.Write(row.file, row.bytes);
    try {
      Load({file});
      ADD_FAILURE() << row.file << " was loaded";
    } catch (const LoadError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0U) << message;
      EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace tessaly::host::files

namespace tessaly::host::files {
namespace {

TEST(DocumentLoader, LoadAllReadsDocumentsAheadAndLoadsInTheOrderGiven) {
  TempDir dir;
  std::vector<std::filesystem::path> files;
  std::vector<std::string> expected;  // project names, in order
  for (int i = 0; i < 150; ++i) {
    const std::string name = "Book" + std::to_string(i);
    if (i % 50 == 7) {
      files.push_back(dir.Write(name + ".vbp", "Type=Exe\r\nName=\"" + name + "\"\r\n"));
      expected.push_back(name);
      continue;
    }
    if (i == 99) {
      files.push_back(dir.Write(name + ".xlsm", writer::EncryptedPackage()));
      continue;
    }
    writer::ProjectPlan plan;
    plan.name = name;
    plan.modules = {writer::Module("Module1", "Attribute VB_Name = \"Module1\"\r\nSub A()\r\n",
                                   ModuleKind::Standard)};
    const ContainerKind kind = i % 2 == 0 ? ContainerKind::Xlsm : ContainerKind::Doc;
    const std::string file = name + (i % 2 == 0 ? ".xlsm" : ".doc");
    files.push_back(dir.Write(file, writer::Document(kind, writer::WriteProjectStreams(plan))));
    expected.push_back(name + " (" + file + ")");
  }
  memory::ProjectsModel model;
  ProjectLoader loader(model, LoadOptions{});
  const std::vector<std::string> errors = loader.LoadAll(files);
  ASSERT_EQ(errors.size(), files.size());
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_EQ(errors[i].empty(), i != 99) << i << ": " << errors[i];
  }
  std::vector<std::string> loaded;
  for (const auto& project : model.Projects()->All()) {
    loaded.push_back(project->Name());
  }
  EXPECT_EQ(loaded, expected);
  EXPECT_TRUE(loader.Warnings().empty());
}

}  // namespace
}  // namespace tessaly::host::files
