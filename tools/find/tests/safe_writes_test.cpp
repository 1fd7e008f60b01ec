// What the finder writes (--export, --write-baseline) lands only where it was asked to, whole
// or not at all, never through a link found there; and what it reads as a baseline is refused
// when it is none, at little cost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "host/files/tests/temp_dir.h"
#include "tools/find/document_export.h"
#include "tools/find/file_writer.h"
#include "tools/find/tests/run_find.h"

namespace tessaly::tools {
namespace {

namespace fs = std::filesystem;

const std::string kExamples = TESSALY_EXAMPLES_DIR;
const std::string kLedger = kExamples + "/Ledger/Ledger.vbp";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, and below it, relative to it.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.push_back(entry.path().lexically_relative(dir).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A symbolic link, where the system lets this process make one.
bool MakeLink(const fs::path& target, const fs::path& link, bool folder = false) {
  std::error_code error;
  if (folder) {
    fs::create_directory_symlink(target, link, error);
  } else {
    fs::create_symlink(target, link, error);
  }
  return !error && fs::is_symlink(fs::symlink_status(link));
}

TEST(OutputFolder, WritesNeitherThroughALinkNorIntoALinkedFolder) {
  const host::files::TempDir dir;
  const fs::path victim = dir.Write("victim.txt", "precious\n");
  fs::create_directories(dir.Path() / "elsewhere");
  const OutputFolder out = OutputFolder::Make(dir.Path() / "out");
  if (!MakeLink(victim, out.Path() / "Module1.bas") ||
      !MakeLink(dir.Path() / "elsewhere", out.Path() / "Book.xlsm", true)) {
    GTEST_SKIP() << "no symbolic links here";
  }
  try {
    out.WriteFile("Module1.bas", "attacker's text");
    ADD_FAILURE() << "written through a link";
  } catch (const WriteError& e) {
    EXPECT_NE(std::string(e.what()).find("Module1.bas: it is a"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("link"), std::string::npos) << e.what();
  }
  try {
    out.Sub("Book.xlsm").WriteFile("Module1.bas", "attacker's text");
    ADD_FAILURE() << "written into a linked folder";
  } catch (const WriteError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot write into"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadFile(victim), "precious\n");
  EXPECT_TRUE(fs::is_empty(dir.Path() / "elsewhere"));
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"Book.xlsm", "Module1.bas"}));
}

TEST(OutputFolder, ReplacesARegularFileWholeAndLeavesNothingElse) {
  const host::files::TempDir dir;
  const OutputFolder out = OutputFolder::Make(dir.Path() / "a" / "b");
  out.Sub("Doc").WriteFile("Module1.bas", "first");
  const OutputFolder again = out.Sub("Doc");  // made by an export before: taken as it is
  again.WriteFile("Module1.bas", "second");
  EXPECT_EQ(ReadFile(again.Path() / "Module1.bas"), "second");
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"Doc", "Doc/Module1.bas"}));
  fs::create_directory(again.Path() / "Folder.bas");
  EXPECT_THROW(again.WriteFile("Folder.bas", "x"), WriteError);
  dir.Write("a/b/File", "");
  EXPECT_THROW(out.Sub("File"), WriteError);
}

TEST(FileNames, DeviceNamesGetAnotherName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CON.bas", "CON_.bas"},
      {"con.bas", "con_.bas"},
      {"Nul.cls", "Nul_.cls"},
      {"AUX", "AUX_"},
      {"COM1.frm", "COM1_.frm"},
      {"lpt9.bas", "lpt9_.bas"},
      {"COM\xC2\xB9.bas", "COM\xC2\xB9_.bas"},
      {"CON .bas", "CON _.bas"},
      {"PRN.x.bas", "PRN_.x.bas"},
      {"CONIN$.bas", "CONIN$_.bas"},
      {"Console.bas", "Console.bas"},
      {"COM10.bas", "COM10.bas"},
      {"LPT.bas", "LPT.bas"},
      {"Module1.bas", "Module1.bas"},
      {"ACON.bas", "ACON.bas"},
  };
  for (const auto& [name, safe] : cases) {
    EXPECT_EQ(AvoidDeviceName(name), safe) << name;
  }
}

host::files::LoadedDocument Document(const std::string& path,
                                     std::vector<host::files::StoredModule> modules) {
  return host::files::LoadedDocument{path, "VBAProject", std::move(modules)};
}

TEST(DocumentExport, AModuleNamedAsADeviceIsWrittenUnderAnotherNameOnWindows) {
  const host::files::TempDir dir;
  const std::vector<host::files::LoadedDocument> documents = {
      Document((dir.Path() / "Book.xlsm").string(),
               {{"CON", office::ModuleKind::Standard, "Attribute VB_Name = \"CON\"\r\n"},
                {"Module1", office::ModuleKind::Class, "' one\r\n"},
                {"MODULE1", office::ModuleKind::Class, "' two\r\n"}})};
  std::ostringstream err;
  const bool written = ExportDocuments(documents, dir.Path() / "out", err);
  const fs::path folder = dir.Path() / "out" / "Book.xlsm";
  if (ReservesDeviceNames()) {
    EXPECT_EQ(ReadFile(folder / "CON_.bas"), "Attribute VB_Name = \"CON\"\r\n");
    EXPECT_NE(err.str().find("module 'CON' written as CON_.bas"), std::string::npos) << err.str();
  } else {
    EXPECT_EQ(ReadFile(folder / "CON.bas"), "Attribute VB_Name = \"CON\"\r\n");
  }
  // Names that differ in case only name one file where the system ignores case.
  EXPECT_EQ(ReadFile(folder / "Module1.cls"), "' one\r\n");
  EXPECT_EQ(written, !FileNamesIgnoreCase()) << err.str();
  if (FileNamesIgnoreCase()) {
    EXPECT_NE(err.str().find("module 'MODULE1' not exported: module 'Module1' is written to"),
              std::string::npos)
        << err.str();
  }
}

TEST(DocumentExport, DocumentsOfOneFileNameGoToFoldersToldApartByTheirPaths) {
  const host::files::TempDir dir;
  auto personal = [&](const std::string& path, const std::string& code) {
    return Document((dir.Path() / path).string(),
                    {{"Module1", office::ModuleKind::Standard, code}});
  };
  const std::vector<host::files::LoadedDocument> documents = {
      personal("alice/XLSTART/PERSONAL.XLSB", "' alice\r\n"),
      personal("bob/XLSTART/PERSONAL.XLSB", "' bob\r\n"),
      personal("carol/PERSONAL.XLSB", "' carol\r\n"),
      personal("Other.xlsm", "' other\r\n"),
  };
  std::ostringstream err;
  EXPECT_TRUE(ExportDocuments(documents, dir.Path() / "out", err)) << err.str();
  EXPECT_EQ(err.str(), "");
  const fs::path out = dir.Path() / "out";
  EXPECT_EQ(ReadFile(out / "PERSONAL.XLSB (alice_XLSTART)" / "Module1.bas"), "' alice\r\n");
  EXPECT_EQ(ReadFile(out / "PERSONAL.XLSB (bob_XLSTART)" / "Module1.bas"), "' bob\r\n");
  const std::string carol = "PERSONAL.XLSB (" + dir.Path().filename().string() + "_carol)";
  EXPECT_EQ(ReadFile(out / carol / "Module1.bas"), "' carol\r\n") << err.str();
  EXPECT_EQ(ReadFile(out / "Other.xlsm" / "Module1.bas"), "' other\r\n");
}

TEST(DocumentExport, NamesInItsMessagesHaveTheirControlCharactersWrittenOut) {
  const host::files::TempDir dir;
  const std::vector<host::files::LoadedDocument> documents = {
      Document((dir.Path() / "Book.xlsm").string(),
               {{std::string("a\0\x1B[2J", 6), office::ModuleKind::Standard, ""},
                {"..", office::ModuleKind::Standard, ""}})};
  std::ostringstream err;
  EXPECT_FALSE(ExportDocuments(documents, dir.Path() / "out", err));
  EXPECT_NE(err.str().find("module 'a\\x00\\x1B[2J' not exported"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("module '..' not exported"), std::string::npos) << err.str();
  EXPECT_EQ(err.str().find('\x1B'), std::string::npos);
}

std::string BaselineOf(const fs::path& file) {
  return ReadFile(file).substr(0, 26);
}

TEST(WriteBaseline, UpdatesALinksTargetAndKeepsItsPermissions) {
  const host::files::TempDir dir;
  const fs::path target = dir.Write("shared/known.txt", "old\n");
  const fs::path link = dir.Path() / "known.txt";
  if (!MakeLink(fs::path("shared") / "known.txt", link)) {
    GTEST_SKIP() << "no symbolic links here";
  }
#ifndef _WIN32
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
#endif
  const Outcome run = Find({"--write-baseline", link.string(), "Balance", kLedger});
  EXPECT_EQ(run.status, kFound) << run.err;
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(BaselineOf(target), "# tessaly-find baseline 1\n");
#ifndef _WIN32
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
#endif
  EXPECT_EQ(Listing(dir.Path()),
            (std::vector<std::string>{"known.txt", "shared", "shared/known.txt"}));
}

TEST(WriteBaseline, TheHitsOnALongLineShareIt) {
  const host::files::TempDir dir;
  const std::string line = "' " + std::string(40000, 'a');
  const fs::path project =
      dir.Write("Long.vbp", "Type=Exe\r\nModule=Module1; Module1.bas\r\nName=\"Long\"\r\n");
  dir.Write("Module1.bas", "Attribute VB_Name = \"Module1\"\r\n" + line + "\r\n");
  const fs::path baseline = dir.Path() / "known.txt";
  const Outcome write =
      Find({"--count", "--write-baseline", baseline.string(), "a", project.string()});
  EXPECT_EQ(write.status, kFound) << write.err;
  EXPECT_EQ(ReadFile(baseline),
            "# tessaly-find baseline 1\n40000\tLong\tModule1\t\t" + line + "\n");
  const Outcome check = Find({"--baseline", baseline.string(), "a", project.string()});
  EXPECT_EQ(check.status, kNoNewHits) << check.err;
}

TEST(WriteBaseline, IsNotWrittenWhenAFileFailedToLoad) {
  const host::files::TempDir dir;
  const fs::path baseline = dir.Path() / "known.txt";
  ASSERT_EQ(Find({"--write-baseline", baseline.string(), "Balance", kLedger}).status, kFound);
  const std::string saved = ReadFile(baseline);
  const Outcome run = Find({"--write-baseline", baseline.string(), "Balance", kLedger,
                            (dir.Path() / "missing.vbp").string()});
  EXPECT_EQ(run.status, kError);
  EXPECT_NE(run.err.find("is not written: a file given could not be loaded"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(baseline), saved);
}

#ifndef _WIN32
TEST(WriteBaseline, WhatIsNoRegularFileIsRefused) {
  const host::files::TempDir dir;
  const fs::path fifo = dir.Path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.Path() / "folder");
  for (const fs::path& file : {fifo, dir.Path() / "folder", fs::path("/dev/null")}) {
    const Outcome write = Find({"--write-baseline", file.string(), "Balance", kLedger});
    EXPECT_EQ(write.status, kError) << file;
    EXPECT_NE(write.err.find("the baseline is not saved: cannot write " + file.string()),
              std::string::npos)
        << write.err;
    // Reading one never waits.
    const Outcome read = Find({"--baseline", file.string(), "Balance", kLedger});
    EXPECT_EQ(read.status, kError) << file;
    EXPECT_NE(read.err.find("cannot read the baseline"), std::string::npos) << read.err;
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
#endif

TEST(ReadBaseline, ReadsItsOwnFileAsGitOnWindowsOrAnEditorMayLeaveIt) {
  const host::files::TempDir dir;
  const fs::path baseline = dir.Path() / "known.txt";
  ASSERT_EQ(Find({"--write-baseline", baseline.string(), "Balance", kLedger}).status, kFound);
  const std::string saved = ReadFile(baseline);
  std::string crlf;
  for (const char c : saved) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  for (const std::string& text : {saved, crlf, "\xEF\xBB\xBF" + saved, "\xEF\xBB\xBF" + crlf}) {
    dir.Write("known.txt", text);
    const Outcome run = Find({"--baseline", baseline.string(), "Balance", kLedger});
    EXPECT_EQ(run.status, kNoNewHits) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(ReadBaseline, WhatIsNoBaselineIsRefusedAtLittleCost) {
  const host::files::TempDir dir;
  const std::string header = "# tessaly-find baseline 1\n";
  const std::string entry = "\tLedger\tCAccount\t\tOption Explicit\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "is not a tessaly-find baseline"},
      {"# tessaly-find baseline 2\n", "is not a tessaly-find baseline"},
      {header + "5abc" + entry, ":2: not a baseline entry"},
      {header + "+5" + entry, ":2: not a baseline entry"},
      {header + "0" + entry, ":2: not a baseline entry"},
      {header + "-1" + entry, ":2: not a baseline entry"},
      {header + "99999999999999999999" + entry, ":2: not a baseline entry"},
      {header + "9223372036854775807" + entry + "9223372036854775807" + entry,
       ":3: its count makes more hits than a baseline can hold"},
      {header + "1\tLedger\tCAccount\tOption Explicit\n", ":2: not a baseline entry"},
      {header + "1" + entry + std::string(5 << 20, 'x'), ":3: the line is longer than"},
      {std::string(5 << 20, '#'), "is not a tessaly-find baseline"},
  };
  for (const auto& [text, error] : cases) {
    const fs::path baseline = dir.Write("known.txt", text);
    const Outcome run = Find({"--baseline", baseline.string(), "Balance", kLedger});
    EXPECT_EQ(run.status, kError) << text.substr(0, 80);
    EXPECT_NE(run.err.find(error), std::string::npos) << run.err.substr(0, 200);
    EXPECT_EQ(run.out, "");
  }
}

TEST(ParseArguments, AnEmptyFileOrFolderNameIsAUsageError) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--baseline", "", "x", "a.vbp"},
           {"--write-baseline", "", "x", "a.vbp"},
           {"--baseline=", "x", "a.vbp"},
           {"--export", "", "a.xlsm"},
       }) {
    try {
      ParseArguments(arguments);
      ADD_FAILURE() << arguments[0] << " taken";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find("is given an empty name"), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace tessaly::tools
