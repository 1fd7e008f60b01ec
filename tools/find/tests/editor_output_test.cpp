// The finder's outputs for editors, terminals and CI: file positions, counts, the VB-aware
// filters, colour and context, and the baseline gate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "code/utf8.h"
#include "host/files/encoding.h"
#include "host/files/tests/temp_dir.h"
#include "tools/find/find_tool.h"
#include "tools/find/tests/run_find.h"

namespace tessaly::tools {
namespace {

const std::string kExamples = TESSALY_EXAMPLES_DIR;
const std::string kSample = kExamples + "/Sample.vbg";

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// Line n (1-based) of a file on disk, decoded from Windows-1252.
std::string FileLine(const std::string& path, int n) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  std::string line;
  for (int i = 0; i < n && std::getline(in, line); ++i) {
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  return host::files::TextDecoder("Windows-1252").Decode(line);
}

// A relative path with the system's separators, as the finder shows paths.
std::string Native(const std::string& path) {
  return std::filesystem::path(path).make_preferred().string();
}

std::string AsciiLower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

TEST(EditorOutput, EachVimgrepPositionPointsAtTheHitInTheFileOnDisk) {
  // Forms with their descriptions, classes with member attributes, designers, non-ASCII text.
  for (const char* text : {"Balance", "Owner", "Zo", "m_", "Value", "End Property"}) {
    SCOPED_TRACE(text);
    const Outcome run = Find({"--vimgrep", text, kSample});
    ASSERT_EQ(run.status, kFound) << run.err;
    const std::vector<std::string> lines = LinesOf(run.out);
    ASSERT_FALSE(lines.empty());
    for (const std::string& hit : lines) {
      SCOPED_TRACE(hit);
      // path:line:column:text
      const std::size_t drive = hit.size() > 2 && hit[1] == ':' ? 2 : 0;  // "C:\\..."
      const std::size_t a = hit.find(':', drive);
      const std::size_t b = hit.find(':', a + 1);
      const std::size_t c = hit.find(':', b + 1);
      ASSERT_NE(c, std::string::npos);
      const std::string path = hit.substr(0, a);
      const int line = std::stoi(hit.substr(a + 1, b - a - 1));
      const int column = std::stoi(hit.substr(b + 1, c - b - 1));
      const std::string onDisk = FileLine(path, line);
      const std::size_t at = code::ByteOffsetOfChar(onDisk, static_cast<std::size_t>(column - 1));
      EXPECT_EQ(AsciiLower(onDisk.substr(at, std::string(text).size())), AsciiLower(text));
      // The text is the line without its leading blanks.
      EXPECT_EQ(onDisk.substr(onDisk.find_first_not_of(' ')), hit.substr(c + 1));
    }
  }
}

TEST(EditorOutput, JsonGivesTheFileLineBesideThePanesLine) {
  const Outcome run = Find({"--json", "-w", "-c", "Owner", kExamples + "/Ledger/Ledger.vbp"});
  // CAccount's pane line 9 is file line 22: a class header, module attributes and a hidden
  // VB_Description line before it.
  EXPECT_NE(run.out.find("\"startLine\": 9, \"startColumn\": 21, \"endLine\": 9, \"endColumn\": 26,"
                         " \"path\": \""),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("CAccount.cls\", \"fileLine\": 22, \"fileColumn\": 21, \"fileEndLine\": "
                         "22, \"fileEndColumn\": 26"),
            std::string::npos)
      << run.out;
}

TEST(EditorOutput, CountsAndFilesWithMatches) {
  const Outcome count = Find({"--count", "-w", "Owner", kSample});
  EXPECT_EQ(count.status, kFound);
  EXPECT_EQ(count.out, "Ledger/frmMain: 1\nLedger/CAccount: 4\nTotal: 5\n");
  const Outcome files = Find({"-l", "-w", "Owner", kSample});
  const std::vector<std::string> lines = LinesOf(files.out);
  ASSERT_EQ(lines.size(), 2U) << files.out;
  EXPECT_TRUE(lines[0].ends_with(Native("Ledger/frmMain.frm")));
  EXPECT_TRUE(lines[1].ends_with(Native("Ledger/CAccount.cls")));
  const Outcome none = Find({"--count", "NoSuchIdentifier", kSample});
  EXPECT_EQ(none.status, kNotFound);
  EXPECT_EQ(none.out, "Total: 0\n");
}

#ifndef _WIN32  // Office documents are read by the Linux build only
TEST(EditorOutput, AModuleOfAnOfficeDocumentIsPlacedInTheDocumentByItsOwnLine) {
  // The document is no text file: its path, and the line in the module.
  const Outcome run = Find({"--vimgrep", "-w", "-c", "Owner", kExamples + "/Ledger.xlsm"});
  ASSERT_EQ(run.status, kFound) << run.err;
  EXPECT_NE(run.out.find(Native("Ledger.xlsm") + ":9:21:Public Property Get Owner() As String\n"),
            std::string::npos)
      << run.out;
  const Outcome json = Find({"--json", "-w", "-c", "Owner", kExamples + "/Ledger.xlsm"});
  EXPECT_NE(json.out.find("Ledger.xlsm\", \"fileLine\": null"), std::string::npos) << json.out;
}
#endif

int TotalOf(const Outcome& count) {
  const std::size_t at = count.out.rfind("Total: ");
  return at == std::string::npos ? -1 : std::stoi(count.out.substr(at + 7));
}

TEST(EditorOutput, CodeCommentsAndStringsTellTheHitsApart) {
  // Every hit is in exactly one of the three parts.
  for (const char* text : {"Balance", "Owner", "a"}) {
    SCOPED_TRACE(text);
    const int all = TotalOf(Find({"--count", text, kSample}));
    const int code = TotalOf(Find({"--count", "--code", text, kSample}));
    const int comments = TotalOf(Find({"--count", "--comments", text, kSample}));
    const int strings = TotalOf(Find({"--count", "--strings", text, kSample}));
    EXPECT_GT(code, 0);
    EXPECT_GT(comments, 0);
    EXPECT_EQ(code + comments + strings, all);
  }
  // The hits keep their tree; the summary counts the hits that are left.
  const Outcome strings = Find({"--strings", "-P", "Zo", kSample});
  EXPECT_EQ(strings.status, kFound);
  EXPECT_EQ(strings.out,
            "1 hits found.\n"
            "Ledger\n"
            "  Forms\n"
            "    frmMain\n"
            "      Form_Load\n"
            "        8:24: m_Account.Owner = \"Zoë Müller\"\n");
  const Outcome comment = Find({"--comments", "-w", "Owner", kSample});
  EXPECT_EQ(comment.out,
            "1 hits found.\nLedger\n  Class Modules\n    CAccount\n"
            "      3:23: ' An account with its owner and running balance.\n");
  const Outcome none = Find({"--code", "running balance", kSample});
  EXPECT_EQ(none.status, kNotFound);
  EXPECT_EQ(none.out, "Search String Not Found\n");
}

TEST(EditorOutput, ColourOnATerminalUnlessNoColorOrNever) {
  const std::vector<std::string> search{"-w", "Owner", kSample};
  auto colored = [&](const std::string& option, const Console& console) {
    std::vector<std::string> arguments = search;
    if (!option.empty()) {
      arguments.insert(arguments.begin(), option);
    }
    return Find(arguments, console).out.find("\x1b[") != std::string::npos;
  };
  const Console terminal{true, false};
  const Console noColor{true, true};
  EXPECT_TRUE(colored("", terminal));
  EXPECT_FALSE(colored("", Console{}));
  EXPECT_FALSE(colored("", noColor));
  EXPECT_TRUE(colored("--color=always", Console{}));
  EXPECT_TRUE(colored("--color=always", noColor));
  EXPECT_FALSE(colored("--color=never", terminal));
  // The matched text is painted.
  const Outcome run = Find({"--color=always", "-c", "Zo", kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_NE(run.out.find("m_Account.Owner = \"\x1b[1;31mZo\x1b[0më Müller\""), std::string::npos)
      << run.out;
}

TEST(EditorOutput, ContextLinesAroundEachHitOnce) {
  const Outcome run = Find({"-C", "1", "-w", "-c", "Owner", kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_EQ(run.out,
            "4 hits found.\n"
            "Ledger\n"
            "  Forms\n"
            "    frmMain\n"
            "      7- " +
                FileLine(kExamples + "/Ledger/frmMain.frm", 56) +
                "\n"
                "      8:15: m_Account.Owner = \"Zoë Müller\"\n"
                "      9- " +
                FileLine(kExamples + "/Ledger/frmMain.frm", 58) +
                "\n"
                "  Class Modules\n"
                "    CAccount\n"
                "      8- \n"
                "      9:21: Public Property Get Owner() As String\n"
                "      10:5: Owner = m_Owner\n"
                "      11- End Property\n"
                "      12- \n"
                "      13:21: Public Property Let Owner(ByVal Value As String)\n"
                "      14-     m_Owner = Value\n");
  const Outcome before =
      Find({"-B", "2", "-A", "0", "-C", "5", "-c", "Zo", kExamples + "/Ledger/Ledger.vbp"});
  EXPECT_EQ(LinesOf(before.out).size(), 4U + 3U) << before.out;
  // As many lines as a module has, however many are asked for, and no more time.
  for (const char* option : {"-A", "-B", "-C"}) {
    const Outcome whole = Find({option, "100000", "-w", "Balance", kSample});
    EXPECT_EQ(Find({option, "2147483647", "-w", "Balance", kSample}).out, whole.out) << option;
    EXPECT_EQ(Find({option, "1000000000", "-w", "Balance", kSample}).out, whole.out) << option;
  }
}

TEST(EditorOutput, TheBaselineGateReportsOnlyNewHits) {
  const host::files::TempDir dir;
  // A copy of the sample whose code can change.
  std::filesystem::copy(kExamples, dir.Path() / "examples",
                        std::filesystem::copy_options::recursive);
  const std::string sample = (dir.Path() / "examples" / "Sample.vbg").string();
  const std::string baseline = (dir.Path() / "known.txt").string();

  const Outcome write = Find({"--write-baseline", baseline, "Balance", sample});
  EXPECT_EQ(write.status, kFound) << write.err;
  EXPECT_EQ(write.out.rfind("54 hits found.\n", 0), 0U);

  const Outcome same = Find({"--baseline", baseline, "Balance", sample});
  EXPECT_EQ(same.status, kNoNewHits) << same.err;
  EXPECT_EQ(same.out, "");

  // Code moved down by two lines is not new; a new line with the text is.
  const std::filesystem::path module = dir.Path() / "examples" / "Shared" / "modShared.bas";
  std::string code;
  {
    std::ifstream in(module, std::ios::binary);
    code.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t afterName = code.find('\n') + 1;
  code.insert(afterName, "' moved\r\n\r\n");
  code += "' Balance again\r\n";
  std::ofstream(module, std::ios::binary) << code;
  const Outcome moved = Find({"--baseline", baseline, "Balance", sample});
  EXPECT_EQ(moved.status, kNewHits);
  const std::vector<std::string> fresh = LinesOf(moved.out);
  ASSERT_EQ(fresh.size(), 1U) << moved.out;
  // (On Windows the path is the project's, in its letter case.)
  EXPECT_TRUE(AsciiLower(fresh[0]).ends_with(Native("shared/modshared.bas") + ":" +
                                             std::to_string(LinesOf(code).size()) +
                                             ":3:' balance again"))
      << fresh[0];
  EXPECT_NE(moved.err.find("1 new hit(s)"), std::string::npos);

  std::ofstream(baseline, std::ios::binary) << "not a baseline\n";
  const Outcome broken = Find({"--baseline", baseline, "Balance", sample});
  EXPECT_EQ(broken.status, kError);
  EXPECT_NE(broken.err.find("is not a tessaly-find baseline"), std::string::npos);
  const Outcome missing = Find({"--baseline", baseline + ".none", "Balance", sample});
  EXPECT_EQ(missing.status, kError);
}

#ifdef _WIN32
// On Windows a group may be given with a drive letter and backslashes; the paths shown are the
// system's.
TEST(EditorOutput, WindowsPathsWithADriveLetter) {
  std::string windowsPath = std::filesystem::absolute(kSample).string();
  for (char& c : windowsPath) {
    c = c == '/' ? '\\' : c;
  }
  ASSERT_EQ(windowsPath[1], ':') << windowsPath;
  const Outcome run = Find({"--vimgrep", "-w", "-c", "Owner", windowsPath});
  EXPECT_EQ(run.status, kFound) << run.err;
  // The system's separators, relative to the working directory when the file is inside it.
  const std::string first = run.out.substr(0, run.out.find('\n'));
  EXPECT_NE(first.find("Ledger\\frmMain.frm:57:15:m_Account.Owner"), std::string::npos) << first;
  EXPECT_EQ(first.find('/'), std::string::npos) << first;
}
#endif

TEST(ParseArguments, NewOptionsAndTheirErrors) {
  const FindArguments context = ParseArguments({"-C", "3", "-A", "1", "x", "a.vbp"});
  EXPECT_EQ(context.linesBefore, 3);
  EXPECT_EQ(context.linesAfter, 1);
  EXPECT_EQ(ParseArguments({"[a,b]", "a.vbp"}).text, "[a,b]");  // taken as it is
  EXPECT_EQ(ParseArguments({"--comments", "x", "a.vbp"}).filter, HitFilter::Comments);
  EXPECT_EQ(ParseArguments({"--color", "never", "x", "a.vbp"}).color, ColorMode::Never);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--json", "--vimgrep", "x", "a.vbp"},
           {"--code", "--strings", "x", "a.vbp"},
           {"--color=sometimes", "x", "a.vbp"},
           {"-A", "-1", "x", "a.vbp"},
           {"-wz", "x", "a.vbp"},
       }) {
    EXPECT_THROW(ParseArguments(bad), UsageError) << bad[0];
  }
  const Outcome usage = Find({"--vimgrep", "--count", "x", "a.vbp"});
  EXPECT_EQ(usage.status, kError);
  EXPECT_NE(usage.err.find("Try 'tessaly-find --help'"), std::string::npos);
}

}  // namespace
}  // namespace tessaly::tools
