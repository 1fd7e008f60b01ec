#include "code/procedures.h"

#include <gtest/gtest.h>

#include <ostream>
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

}  // namespace
}  // namespace tessaly::code
