#include "code/procedures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "code/module_text.h"

namespace tessaly::code {
namespace {

// The procedure of every line as ProcOfLine names it ("" outside every procedure).
std::vector<std::string> Owners(const std::vector<std::string>& lines) {
  std::string code;
  for (const auto& line : lines) {
    code += line + "\r\n";
  }
  const ModuleText text(code);
  const std::vector<ProcedureSpan> spans = ParseProcedures(text);
  std::vector<std::string> owners(lines.size());
  for (const ProcedureSpan& span : spans) {
    for (std::int32_t n = span.firstLine; n <= span.lastLine; ++n) {
      EXPECT_TRUE(owners[static_cast<std::size_t>(n - 1)].empty()) << "line " << n << " twice";
      owners[static_cast<std::size_t>(n - 1)] = span.name;
    }
  }
  return owners;
}

struct SpanCase {
  const char* what;
  std::vector<std::string> lines;
  std::vector<std::string> owners;
  friend void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.what; }
};

class ProcedureSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(ProcedureSpans, PutEachLineUnderTheProcedureTheIdeNames) {
  EXPECT_EQ(Owners(GetParam().lines), GetParam().owners);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcedureSpans,
    ::testing::Values(
        // A comment ending in " _" goes on in the next line, which is still comment: the
        // declarations end before the comment block, not inside it.
        SpanCase{"ContinuedCommentAboveTheFirstProcedure",
                 {"Option Explicit", "' Adds one _", "  to its argument _", "  and returns it",
                  "Function A()", "End Function"},
                 {"", "A", "A", "A", "A", "A"}},
        SpanCase{"ContinuedRemAboveTheFirstProcedure",
                 {"Dim x", "Rem one _", "two", "Sub A()", "End Sub"},
                 {"", "A", "A", "A", "A"}},
        // A code line continued onto a line that looks like a comment is still code.
        SpanCase{"CodeContinuedOntoACommentLikeLine",
                 {"Dim x As _", "' Long", "Sub A()", "End Sub"},
                 {"", "", "A", "A"}},
        // An End line inside a continued comment ends nothing.
        SpanCase{"EndSubInsideAContinuedComment",
                 {"Sub A() ' starts here _", "End Sub", "  x = 1", "End Sub", "Sub B()", "End Sub"},
                 {"A", "A", "A", "A", "B", "B"}},
        // One-line procedures: the End after ":" ends the procedure on its header's line, so
        // the comment above the next one goes to that next one.
        SpanCase{"OneLineProperty",
                 {"Dim m", "Public Property Get Current() As Variant: End Property", "", "' Next",
                  "Sub B()", "End Sub"},
                 {"", "Current", "B", "B", "B", "B"}},
        SpanCase{"OneLineSubWithStatementsAndAComment",
                 {"Sub A(): x = 1: y = 2: End Sub ' done", "' About B", "Sub B()", "End Sub"},
                 {"A", "B", "B", "B"}},
        SpanCase{"EndAfterAColonOnALaterLine",
                 {"Sub A()", "  x = 1: End Sub", "' About B", "Sub B()", "End Sub"},
                 {"A", "A", "B", "B", "B"}},
        // Neither a ":" in a string or a comment nor ":=" separates statements.
        SpanCase{"ColonsThatSeparateNothing",
                 {"Sub A()", "  s = \": End Sub\"", "  Call f(x:=1) ' : End Sub", "  Rem : End Sub",
                  "  y = 2: Rem it ends: End Sub", "End Sub", "Sub B()", "End Sub"},
                 {"A", "A", "A", "A", "A", "A", "B", "B"}},
        // Headers and End lines after a label or a line number.
        SpanCase{
            "HeaderAndEndAfterALabelOrALineNumber",
            {"Dim x", "Start: Sub A()", "10 x = 1", "20: End Sub", "30 Sub B()", "Done:End Sub"},
            {"", "A", "A", "A", "B", "B"}},
        // Two procedures on one line: the line is the first one's.
        SpanCase{"TwoProceduresOnOneLine",
                 {"Sub A(): End Sub: Sub B(): End Sub", "", "Sub C()", "End Sub"},
                 {"A", "C", "C", "C"}},
        SpanCase{"AProcedureStartingOnTheEndLineOfAnother",
                 {"Sub A()", "End Sub: Sub B()", "  x = 1", "End Sub"},
                 {"A", "A", "B", "B"}},
        // Two headers under #If and #Else share one End: the first ends above the second.
        SpanCase{"HeadersUnderIfAndElseSharingOneEnd",
                 {"#If Win32 Then", "Function A() As Long", "#Else", "Function B() As Long",
                  "#End If", "  A = 1", "End Function"},
                 {"", "A", "A", "B", "B", "B", "B"}}),
    [](const auto& info) { return std::string(info.param.what); });

// The spans as one text, to compare and to show.
std::string Describe(const std::vector<ProcedureSpan>& spans) {
  std::string text;
  for (const ProcedureSpan& span : spans) {
    text += span.name + "/" + std::to_string(static_cast<int>(span.kind)) + " " +
            std::to_string(span.firstLine) + "-" + std::to_string(span.lastLine) + "\n";
  }
  return text;
}

// Control characters written out, so that a failing module can be read.
std::string Visible(const std::string& code) {
  std::string text;
  for (const char c : code) {
    text += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n\n") : std::string(1, c);
  }
  return text;
}

// The procedure of a line as ProcOfLine reports it: its name and kind, or "" outside all.
std::string ProcedureOf(const std::vector<ProcedureSpan>& spans, std::int32_t line) {
  for (const ProcedureSpan& span : spans) {
    if (line >= span.firstLine && line <= span.lastLine) {
      return span.name + "/" + std::to_string(static_cast<int>(span.kind));
    }
  }
  return "";
}

void ExpectSameSpansBothWays(const std::string& code) {
  const ModuleText text(code);
  const std::vector<ProcedureSpan> spans = ParseProcedures(text);
  ASSERT_EQ(Describe(spans), Describe(ParseProceduresLineByLine(text))) << Visible(code);
  // Read only up to a line, the spans give the same procedure for every line up to it.
  const std::int32_t count = text.CountOfLines();
  for (std::int32_t last = 1; last <= count; last += 1 + count / 6) {
    const std::string_view line = text.Line(last);
    const auto needed = static_cast<std::size_t>(line.data() + line.size() - text.Code().data());
    const std::vector<ProcedureSpan> some = ParseProcedures(text, needed);
    for (std::int32_t n = 1; n <= last; ++n) {
      ASSERT_EQ(ProcedureOf(some, n), ProcedureOf(spans, n))
          << "line " << n << " read up to line " << last << " of " << Visible(code);
    }
  }
}

// Lines that open, close or only look like they open or close a procedure, in the ways VB
// allows: modifiers, properties, type characters, any case, line numbers and labels, ":"
// statements, continuations (of code and of comments), comments and strings holding the words,
// names that begin or end like them, Declare, #If and #Else, non-ASCII names.
const std::vector<std::string> kPieces = {
    "Sub A()",
    "Public Function F(ByVal x As Long) As Long",
    "Private Static Sub S()",
    "Friend Property Get P() As Long",
    "Property Let P(v)",
    "Public Property Set P(o)",
    "Function N$()",
    "SUB Upper()",
    "private sub lower()",
    "Static Function St()",
    "End Sub",
    "End Function",
    "End Property",
    "  end sub",
    "eNd FuNcTiOn",
    "10 End Sub",
    "Done: End Sub",
    "End\tSub",
    "End  Property",
    "End Sub ' a: b",
    "EndSub",
    "End Subs",
    "End.Sub",
    "End Sub ' done",
    "End",
    "End If",
    "End Type",
    "End Select",
    "Sub One(): End Sub",
    "Sub A(): x = 1: End Sub ' done",
    "End Sub: Sub B()",
    "End Sub: Sub B(): End Sub",
    "Function Two(): Two = 2: End Function",
    "Public _",
    "  Sub Continued()",
    "Function Long_Name(a, _",
    "   b)",
    "End _",
    " Sub",
    "' Sub InComment()",
    "' comment _",
    "Rem End Sub",
    "Rem",
    "'",
    "  ' End Function _",
    "REM Sub",
    "Remark = 1",
    "s = \"Sub X(): End Sub\"",
    "s = \": End Sub\" ' : End Sub",
    "x = \"\"\"Sub\"\"\": End Sub",
    "Call f(x:=1): End Sub",
    "x = 1: y = 2",
    "a: b",
    "x = 1",
    "Exit Sub",
    "Exit Function",
    "Exit Property",
    "Call SubTotal",
    "GoSub Here",
    "SubTotal = 1",
    "Sub_Total = 2",
    "Dim Property_ As Long",
    "x = Function2",
    "o.Sub",
    "Set bag = PropertyBag",
    "Functional = Subs + Properties",
    "Private Declare Function GetTickCount Lib \"k\" () As Long",
    "Declare Sub Sleep Lib \"k\" (ByVal n As Long)",
    "Property Got X()",
    "Sub",
    "Function",
    "Property",
    "Public Sub",
    "#If Win32 Then",
    "#Else",
    "#End If",
    "Option Explicit",
    "Dim x As Long",
    "Public Type T",
    "Start:",
    "20: Sub L()",
    "30 Sub M()",
    "40",
    "",
    "   ",
    "\t",
    "_",
    "x _",
    "x_",
    "Sub A() _",
    "  ' _",
    " _ ",
    "Sub Caf\xC3\xA9()",
    "x = \"d\xC3\xA9j\xC3\xA0\"",
    "' r\xC3\xA9sum\xC3\xA9 Sub",
    "Dim \xC3\xBC: Sub \xC3\x9C()",
    "\xC3\xA9Sub x()",
    "Sub\xC3\xA9 y()",
    "Attribute VB_Name = \"M\""};

TEST(ProcedureSpans, ReadingOnlyTheLinesWithTheWordsGivesWhatReadingEveryLineGives) {
  // Random modules of those lines, with leading blanks, every kind of line break and mixes of
  // them, with and without a final break; then runs of random bytes that favour the characters
  // that matter.
  std::mt19937 random(5);
  const char* const breaks[] = {"\r\n", "\n", "\r"};
  for (int round = 0; round < 6000; ++round) {
    const auto style = random() % 4;  // CR LF, LF, CR, or a mix
    std::string code;
    const auto lines = random() % 40;
    for (std::size_t i = 0; i < lines; ++i) {
      code += std::string(random() % 3 == 0 ? random() % 6 : 0, random() % 4 == 0 ? '\t' : ' ');
      code += kPieces[random() % kPieces.size()];
      if (i + 1 < lines || random() % 2 == 0) {
        code += breaks[style < 3 ? style : random() % 3];
      }
    }
    ExpectSameSpansBothWays(code);
  }
  const std::vector<std::string> bytes = {
      "Sub ", "End ", "Function ", "Property Get ", "x",  "()", ":",    "'",   "\"",
      " _",   "_",    " ",         "\r\n",          "\n", "\r", "Rem ", "10 ", "\xC3\xA9"};
  for (int round = 0; round < 6000; ++round) {
    std::string code;
    const auto count = random() % 80;
    for (std::size_t i = 0; i < count; ++i) {
      code += bytes[random() % bytes.size()];
    }
    ExpectSameSpansBothWays(code);
  }
}

TEST(ProcedureSpans, ReadingOnlyTheLinesWithTheWordsHandlesTheTrickyModules) {
  for (const std::string& code : std::vector<std::string>{
           "", "\r\n", "Sub A()", "Sub A()\r\n", "\r\n\r\nSub A()\r\nEnd Sub\r\n\r\n",
           // The declarations end above a comment block that a continued comment starts.
           "Dim x\r\n' one _\r\n  two\r\n\r\nSub A()\rEnd Sub\n",
           // The first header on a continued line, the declarations ending on a continued one.
           "Dim a, _\r\n  b\r\nPublic _\r\n  Function F()\r\nEnd Function",
           // A header on a line of its own after End Sub: Sub B(), and two before the first
           // End.
           "Sub A()\nEnd Sub: Sub B()\nSub C()\nEnd Sub\n",
           // A module of a bare CR's lines, and one whose lines end at CR, LF and CR LF.
           "Option Explicit\rSub A()\r  x = 1\rEnd Sub\r' tail\r",
           "Dim x\r\n\rSub A()\n\r\nEnd Sub\r\rSub B()\n",
           // Words in the last bytes of the code and right at the start.
           "Sub", "x\r\nEnd Sub",
           std::string(31, ' ') + "Sub A()\r\n" + std::string(29, 'x') + "\r\nEnd Sub"}) {
    ExpectSameSpansBothWays(code);
  }
}

}  // namespace
}  // namespace tessaly::code
