// Files that a project names but that are no VB6 module, or are one in an unusual shape: each
// is a warning naming it (or read as the IDE would), and the rest of the project still loads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "host/files/loader.h"
#include "host/files/tests/loaded.h"
#include "host/files/tests/temp_dir.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tessaly::host::files {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Components(memory::ProjectsModel& model, const std::string& project) {
  std::vector<std::string> names;
  for (const auto& c : model.Projects()->Find(project)->Components()->All()) {
    names.push_back(c->StoredName());
  }
  return names;
}

// A file of `size` bytes that holds `head` at its start and `tail` at its end, with a hole of
// NUL bytes between them that takes no room on disk.
void WriteSparse(const fs::path& file, std::string_view head, std::string_view tail,
                 std::uintmax_t size) {
  {
    std::ofstream out(file, std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
  }
  fs::resize_file(file, size - tail.size());
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
}

std::string Utf16Le(std::string_view ascii, bool mark) {
  std::string bytes = mark ? std::string("\xFF\xFE") : std::string();
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

struct UnreadableCase {
  const char* what;
  std::string entry;  // the project file's line that names it
  std::function<void(const TempDir&)> make;
  std::string warning;  // after "P.vbp:2: "
};

std::vector<UnreadableCase> UnreadableCases() {
  std::vector<UnreadableCase> cases = {
      {"too large by one byte", "Module=A; Big.bas",
       [](const TempDir& dir) {
         WriteSparse(dir.Path() / "Big.bas", "Attribute VB_Name = \"Big\"\r\n", "\r\n",
                     kLargestFile + 1);
       },
       "cannot read 'Big.bas': is larger than any VB6 file can be (over 134217728 bytes)"},
      {"UTF-16 with a byte-order mark", "Module=A; Wide.bas",
       [](const TempDir& dir) {
         dir.Write("Wide.bas", Utf16Le("Attribute VB_Name = \"Wide\"\r\n", true));
       },
       "'Wide.bas' skipped: UTF-16 text; VB6 modules are ANSI"},
      {"UTF-16 without a byte-order mark", "Module=A; Wide.bas",
       [](const TempDir& dir) {
         dir.Write("Wide.bas", Utf16Le("Attribute VB_Name = \"Wide\"\r\n", false));
       },
       "'Wide.bas' skipped: UTF-16 text; VB6 modules are ANSI"},
      {"a name with a blank", "Module=A; Blank.bas",
       [](const TempDir& dir) { dir.Write("Blank.bas", "Attribute VB_Name = \"My Module\"\r\n"); },
       "'Blank.bas' skipped: its name 'My Module' is not a VB name (a letter first, then letters, "
       "digits and _)"},
      {"a name that begins with a digit", "Module=A; Digit.bas",
       [](const TempDir& dir) { dir.Write("Digit.bas", "Attribute VB_Name = \"1st\"\r\n"); },
       "'Digit.bas' skipped: its name '1st' is not a VB name (a letter first, then letters, "
       "digits and _)"},
      {"a form whose Begin has no End", "Form=F.frm",
       [](const TempDir& dir) {
         dir.Write("F.frm",
                   "VERSION 5.00\r\nBegin VB.Form F\r\n   Caption = \"x\"\r\n"
                   "Attribute VB_Name = \"F\"\r\nSub Quit()\r\n  End\r\nEnd Sub\r\n");
       },
       "'F.frm' skipped: a Begin without End at its line 2"},
      {"a NUL byte inside the path", std::string("Module=A; B.bas\0.txt", 20),
       [](const TempDir&) {}, "'B.bas\\x00.txt' skipped: the path holds a NUL byte"},
  };
#ifndef _WIN32
  cases.push_back(
      {"a FIFO", "Module=A; Pipe.bas",
       [](const TempDir& dir) { ASSERT_EQ(::mkfifo((dir.Path() / "Pipe.bas").c_str(), 0600), 0); },
       "cannot read 'Pipe.bas': is a FIFO, not a regular file"});
  cases.push_back(
      {"a device through a symbolic link", "Module=A; Zero.bas",
       [](const TempDir& dir) { fs::create_symlink("/dev/zero", dir.Path() / "Zero.bas"); },
       "cannot read 'Zero.bas': is a device, not a regular file"});
  // ".." above the root stays at the root.
  std::string aboveRoot;
  for (int i = 0; i < 16; ++i) {
    aboveRoot += "..\\";
  }
  aboveRoot += "dev\\zero";
  cases.push_back({"a device above the root", "Module=A; " + aboveRoot, [](const TempDir&) {},
                   "cannot read '" + aboveRoot + "': is a device, not a regular file"});
  cases.push_back({"a loop of symbolic links", "Module=A; Loop.bas",
                   [](const TempDir& dir) {
                     fs::create_symlink("Loop2.bas", dir.Path() / "Loop.bas");
                     fs::create_symlink("Loop.bas", dir.Path() / "Loop2.bas");
                   },
                   "cannot read 'Loop.bas': is a loop of symbolic links"});
#endif
  return cases;
}

TEST(UnusualFiles, AModuleThatIsNoVb6ModuleIsAWarningNamingItAndTheNextOneLoads) {
  for (const UnreadableCase& c : UnreadableCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path vbp =
        dir.Write("P.vbp", "Type=Exe\r\n" + c.entry + "\r\nModule=B; B.bas\r\nName=\"P\"\r\n");
    dir.Write("B.bas", "Attribute VB_Name = \"B\"\r\nx = 1\r\n");
    c.make(dir);
    const Loaded loaded = Load(vbp);
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{vbp.string() + ":2: " + c.warning});
    EXPECT_EQ(Components(*loaded.model, "P"), std::vector<std::string>{"B"});
  }
}

TEST(UnusualFiles, AModuleOfTheLargestSizeLoadsWholeAndIsSearchedToItsLastLine) {
  TempDir dir;
  const fs::path vbp = dir.Write("P.vbp", "Type=Exe\r\nModule=Big; Big.bas\r\nName=\"P\"\r\n");
  WriteSparse(dir.Path() / "Big.bas", "Attribute VB_Name = \"Big\"\r\n", "\r\nTail = 1\r\n",
              kLargestFile);
  const Loaded loaded = Load(vbp);
  EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front();
  auto module = loaded.model->Projects()->Find("P")->Components()->Find("Big")->Module();
  ASSERT_EQ(module->CountOfLines(), 2);
  FindRange range;
  ASSERT_TRUE(module->Find("Tail", range, false, false, false));
  EXPECT_EQ(range, (FindRange{2, 1, 2, 5}));
}

TEST(UnusualFiles, ProjectFilesThatAreNoProjectAreNamedWithTheirCause) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
    std::string warning;  // after "G.vbg:2: ", with % for the project file
    std::string cause;    // in the error or warning when the file is given to Load
  };
  const std::vector<Case> cases = {
      {"UTF-16", [](const TempDir& dir) { dir.Write("P.vbp", Utf16Le("Type=Exe\r\n", true)); },
       "cannot read project file '%': UTF-16 text; VB6 project files are ANSI",
       "UTF-16 text; VB6 project files are ANSI"},
      {"a name with a hyphen",
       [](const TempDir& dir) { dir.Write("P.vbp", "Type=Exe\r\nName=\"Lib-Core\"\r\n"); },
       "'%' skipped: the project's name 'Lib-Core' is not a VB name (a letter first, then "
       "letters, digits and _)",
       "the project's name 'Lib-Core' is not a VB name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path vbg = dir.Write("G.vbg", "VBGROUP 5.0\r\nProject=P.vbp\r\nProject=Q.vbp\r\n");
    dir.Write("Q.vbp", "Type=Exe\r\nName=\"Q\"\r\n");
    c.make(dir);
    const Loaded loaded = Load(vbg);
    std::string warning = c.warning;
    warning.replace(warning.find('%'), 1, (dir.Path() / "P.vbp").string());
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{vbg.string() + ":2: " + warning});
    ASSERT_EQ(loaded.model->Projects()->All().size(), 1U);
    EXPECT_EQ(loaded.model->Projects()->All()[0]->StoredName(), "Q");
    // Given to Load itself, the same file loads nothing, for the same cause.
    memory::ProjectsModel model;
    ProjectLoader loader(model, LoadOptions{});
    std::string problem;
    try {
      loader.Load(dir.Path() / "P.vbp");
      problem = loader.Warnings().empty() ? "" : loader.Warnings().front().Text();
    } catch (const LoadError& e) {
      problem = e.what();
    }
    EXPECT_NE(problem.find(c.cause), std::string::npos) << problem;
    EXPECT_TRUE(model.Projects()->All().empty());
  }
}

TEST(UnusualFiles, CrOnlyLineBreaksAreLineBreaks) {
  TempDir dir;
  const fs::path vbg = dir.Write("G.vbg", "VBGROUP 5.0\rProject=P.vbp\r");
  dir.Write("P.vbp", "Type=OleDll\rModule=M; M.bas\rForm=F.frm\rName=\"P\"\r");
  dir.Write("M.bas", "Attribute VB_Name = \"M\"\rSub A()\r  x = 1\rEnd Sub\r");
  dir.Write("F.frm",
            "VERSION 5.00\rBegin VB.Form F\r   Caption = \"x\"\rEnd\rAttribute VB_Name = \"F\"\r"
            "Sub B()\rAttribute B.VB_Description = \"d\"\r  y = 2\rEnd Sub\r");
  const Loaded loaded = Load(vbg);
  EXPECT_TRUE(loaded.warnings.empty()) << loaded.warnings.front();
  ASSERT_EQ(loaded.model->Projects()->All().size(), 1U);
  EXPECT_EQ(loaded.model->Projects()->All()[0]->Type(), 2);
  EXPECT_EQ(Components(*loaded.model, "P"), (std::vector<std::string>{"M", "F"}));
  auto m = loaded.model->Projects()->Find("P")->Components()->Find("M")->Module();
  EXPECT_EQ(m->Lines(1, m->CountOfLines()), "Sub A()\r\n  x = 1\r\nEnd Sub");
  ProcKind kind = ProcKind::Get;
  EXPECT_EQ(m->ProcOfLine(2, kind), "A");
  auto f = loaded.model->Projects()->Find("P")->Components()->Find("F")->Module();
  EXPECT_EQ(f->Lines(1, f->CountOfLines()), "Sub B()\r\n  y = 2\r\nEnd Sub");
}

TEST(UnusualFiles, AProblemOnManyLinesIsOneWarningWithItsCount) {
  TempDir dir;
  std::string project = "Type=Exe\r\nName=\"P\"\r\n";
  for (int i = 0; i < 1000; ++i) {
    project += "Module=A; A.bas\r\nModule=Gone; Gone.bas\r\n";
  }
  const fs::path vbp = dir.Write("P.vbp", project);
  dir.Write("A.bas", "Attribute VB_Name = \"A\"\r\n");
  const Loaded loaded = Load(vbp);
  EXPECT_EQ(loaded.warnings, (std::vector<std::string>{
                                 vbp.string() + ":4: missing file 'Gone.bas' (1000 times)",
                                 vbp.string() + ":5: 'A.bas' skipped: the project lists it already "
                                                "(999 times)"}));
  EXPECT_EQ(Components(*loaded.model, "P"), std::vector<std::string>{"A"});
}

TEST(UnusualFiles, ControlCharactersFromFilesAreWrittenOutInWarnings) {
  // An escape sequence in a path and, in Windows-1252, a byte that decodes to a C1 control.
  TempDir dir;
  const fs::path vbp = dir.Write(
      "P.vbp", "Type=Exe\r\nModule=A; \x1B[2J.bas\r\nModule=B; \x81\tx.bas\r\nName=P\r\n");
  const Loaded loaded = Load(vbp);
  EXPECT_EQ(loaded.warnings,
            (std::vector<std::string>{vbp.string() + ":2: missing file '\\x1B[2J.bas'",
                                      vbp.string() + ":3: missing file '\\u0081\\x09x.bas'"}));
}

TEST(UnusualFiles, AnEmptyEncodingNameIsRefused) {
  memory::ProjectsModel model;
  for (const char* name : {"", " ", "-"}) {
    EXPECT_THROW(ProjectLoader(model, LoadOptions{name}), std::invalid_argument) << name;
  }
}

}  // namespace
}  // namespace tessaly::host::files
