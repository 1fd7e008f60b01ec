#include "code/procedures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/memory/testing/builder.h"
#include "host/tests/find_support.h"

namespace tessaly::host::memory {
namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string code;
  for (const auto& line : lines) {
    code += line + "\r\n";
  }
  return code;
}

// The procedure name and kind of every line, as ProcOfLine answers them: "" outside, "Name"
// for a Sub or Function, "Name/Get", "Name/Let", "Name/Set" for property procedures.
std::vector<std::string> Owners(const std::vector<std::string>& lines) {
  auto vbe = OneModule(Join(lines));
  auto module = Module1(*vbe);
  std::vector<std::string> owners;
  for (std::int32_t n = 1; n <= static_cast<std::int32_t>(lines.size()); ++n) {
    ProcKind kind = ProcKind::Proc;
    std::string name = module->ProcOfLine(n, kind);
    const char* suffix[] = {"", "/Let", "/Set", "/Get"};
    if (!name.empty()) {
      name += suffix[static_cast<int>(kind)];
    }
    owners.push_back(name);
  }
  return owners;
}

TEST(Procedures, DeclarationsCommentsAndTrailingLinesGoWhereTheIdePutsThem) {
  const std::vector<std::string> lines = {
      "Option Explicit",                                                    // declarations
      "Private Declare Function GetTickCount Lib \"kernel32\" () As Long",  // not a procedure
      "",                                                                   // above A: belongs to A
      "' Adds one",                                                         //
      "Public Function A(ByVal x As Long) As Long",                         //
      "    A = x + 1",                                                      //
      "End Function",                                                       //
      "",                                                                   // between: belongs to B
      "Rem the next one",                                                   //
      "Private Static Sub B()",                                             //
      "    If True Then Exit Sub",                                          //
      "End Sub",                                                            //
      "",  // trailing: the last one's
  };
  EXPECT_EQ(Owners(lines), (std::vector<std::string>{"", "", "A", "A", "A", "A", "A", "B", "B", "B",
                                                     "B", "B", "B"}));
}

TEST(Procedures, PropertiesContinuationsAndModifiers) {
  const std::vector<std::string> lines = {
      "Private m_Name As String",
      "Public Property Get Name() As String",
      "    Name = m_Name",
      "End Property",
      "Public Property Let Name( _",
      "    ByVal value As String)",
      "    m_Name = value",
      "End Property",
      "Friend Property Set Font(ByVal f As Object) ' comment",
      "End Property",
      "Public _",
      "  Function Total$(ByVal a As Long, _",
      "                 ByVal b As Long)",
      "    Total = CStr(a + b) ' End Function in a comment",
      "    End Function",
      "Sub Main()",
      "End Sub",
  };
  EXPECT_EQ(Owners(lines), (std::vector<std::string>{"", "Name/Get", "Name/Get", "Name/Get",
                                                     "Name/Let", "Name/Let", "Name/Let", "Name/Let",
                                                     "Font/Set", "Font/Set", "Total", "Total",
                                                     "Total", "Total", "Total", "Main", "Main"}));
}

TEST(Procedures, ModulesWithoutProcedures) {
  EXPECT_TRUE(ParseProcedures(ModuleText("")).empty());
  EXPECT_TRUE(ParseProcedures(ModuleText("Option Explicit\r\nDim x As Long\r\n")).empty());
  // Names that begin like a keyword and block statements are no procedures.
  EXPECT_TRUE(ParseProcedures(ModuleText("Public Type T\r\n  Sub_Total As Long\r\nEnd Type\r\n"
                                         "Public Enum E\r\n  a\r\nEnd Enum\r\n"
                                         "Public Event Changed()\r\nSubTotal = 1\r\n"))
                  .empty());
}

TEST(Procedures, AModuleThatStartsWithAProcedureAndOneWithoutItsEnd) {
  EXPECT_EQ(Owners({"' header comment", "Sub A()", "End Sub", "Sub B()", "  x = 1"}),
            (std::vector<std::string>{"A", "A", "A", "B", "B"}));
  // A header without the End of the procedure before it ends that procedure.
  EXPECT_EQ(Owners({"Sub A()", "Sub B()", "End Sub"}), (std::vector<std::string>{"A", "B", "B"}));
}

TEST(Procedures, KeywordsInAnyCaseAndLineNumbers) {
  const auto spans = ParseProcedures(ModuleText(
      "private sub lower()\r\n10 end sub\r\nPUBLIC FUNCTION Upper()\r\nEND FUNCTION\r\n"));
  ASSERT_EQ(spans.size(), 2U);
  EXPECT_EQ(spans[0].name, "lower");
  EXPECT_EQ(spans[0].lastLine, 2);
  EXPECT_EQ(spans[1].name, "Upper");
  EXPECT_EQ(spans[1].firstLine, 3);
}

TEST(Procedures, SpansGivenByATestAreKept) {
  auto vbe = IdeBuilder()
                 .Project("Project1")
                 .Module("Module1", "Sub A()\r\nEnd Sub")
                 .Procedure("Other", 1, 1)
                 .Build();
  auto module = Module1(*vbe);
  ProcKind kind = ProcKind::Proc;
  EXPECT_EQ(module->ProcOfLine(1, kind), "Other");
  EXPECT_EQ(module->ProcOfLine(2, kind), "");
}

}  // namespace
}  // namespace tessaly::host::memory
