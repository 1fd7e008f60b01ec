#include "host/files/module_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::host::files {
namespace {

const char* const kForm =
    "VERSION 5.00\r\n"
    "Object = \"{831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0\"; \"MSCOMCTL.OCX\"\r\n"
    "Begin VB.Form frmMain \r\n"
    "   Caption         =   \"End\"\r\n"
    "   BeginProperty Font \r\n"
    "      Name            =   \"Tahoma\"\r\n"
    "   EndProperty\r\n"
    "   Begin VB.Frame Frame1 \r\n"
    "      Begin VB.CommandButton cmdOK \r\n"
    "         Caption         =   \"OK\"\r\n"
    "      End\r\n"
    "   End\r\n"
    "End\r\n"
    "Attribute VB_Name = \"frmMain\"\r\n"
    "Attribute VB_GlobalNameSpace = False\r\n"
    "Attribute VB_Exposed = False\r\n"
    "Option Explicit\r\n"
    "Private WithEvents m_Timer As Timer\r\n"
    "Attribute m_Timer.VB_VarHelpID = -1\r\n"
    "Public Property Get Title() As String\r\n"
    "Attribute Title.VB_Description = \"The title\"\r\n"
    "    Title = Caption\r\n"
    "End Property\r\n";

TEST(ReadModuleFile, AFormShowsOnlyItsCode) {
  const ModuleFile form = ReadModuleFile(kForm, ComponentKind::Form);
  EXPECT_EQ(form.name, "frmMain");
  EXPECT_EQ(form.type, 5);
  EXPECT_EQ(form.code,
            "Option Explicit\r\nPrivate WithEvents m_Timer As Timer\r\n"
            "Public Property Get Title() As String\r\n    Title = Caption\r\nEnd Property\r\n");
}

TEST(ReadModuleFile, ClassesModulesAndOtherFormKinds) {
  const struct {
    ComponentKind kind;
    std::string text;
    std::int32_t type;
    const char* name;
    const char* code;
  } cases[] = {
      {ComponentKind::Class,
       "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n"
       "Attribute VB_Name = \"CCustomer\"\r\nAttribute VB_Exposed = True\r\nDim m_Id As Long\r\n",
       2, "CCustomer", "Dim m_Id As Long\r\n"},
      {ComponentKind::Module, "Attribute VB_Name = \"modMain\"\nSub Main()\nEnd Sub\n", 1,
       "modMain", "Sub Main()\nEnd Sub\n"},  // bare LF lines stay as they are
      {ComponentKind::Module, "Attribute VB_Name = \"Empty\"\r\n", 1, "Empty", ""},
      // A member attribute is hidden whatever the letter case and indentation of its keyword.
      {ComponentKind::Module,
       "Attribute VB_Name = \"modCase\"\r\nSub A()\r\n  ATTRIBUTE A.VB_Description = \"x\"\r\n"
       "End Sub\r\n",
       1, "modCase", "Sub A()\r\nEnd Sub\r\n"},
      {ComponentKind::Form,
       "VERSION 5.00\r\nBegin VB.MDIForm mdiMain\r\nEnd\r\n"
       "Attribute VB_Name = \"mdiMain\"\r\n' mdi\r\n",
       6, "mdiMain", "' mdi\r\n"},
      {ComponentKind::UserControl,
       "VERSION 5.00\r\nBegin VB.UserControl ucGauge\r\nEnd\r\n"
       "Attribute VB_Name = \"ucGauge\"\r\n",
       8, "ucGauge", ""},
      {ComponentKind::PropertyPage,
       "VERSION 5.00\r\nBegin VB.PropertyPage ppGeneral\r\nEnd\r\n"
       "Attribute VB_Name = \"ppGeneral\"\r\n",
       7, "ppGeneral", ""},
      {ComponentKind::UserDocument,
       "VERSION 5.00\r\nBegin VB.UserDocument udDoc\r\nEnd\r\n"
       "Attribute VB_Name = \"udDoc\"\r\n",
       9, "udDoc", ""},
      {ComponentKind::Designer,
       "VERSION 5.00\r\nBegin {C0E45035-5775-11D0-B388-00A0C9055D8E} deData\r\nEnd\r\n"
       "Attribute VB_Name = \"deData\"\r\n",
       11, "deData", ""},
      {ComponentKind::Designer,
       "VERSION 5.00\r\nBegin {C62A69F0-16DC-11CE-9E98-00AA00574A4F} UserForm1\r\nEnd\r\n"
       "Attribute VB_Name = \"UserForm1\"\r\n",
       3, "UserForm1", ""},
  };
  for (const auto& c : cases) {
    const ModuleFile module = ReadModuleFile(c.text, c.kind);
    EXPECT_EQ(module.type, c.type) << c.name;
    EXPECT_EQ(module.name, c.name);
    EXPECT_EQ(module.code, c.code) << c.name;
  }
}

// The description ends at the End of its top Begin, wherever the words Begin, End and Attribute
// stand in its other lines: only the first word of a line counts, in any letter case, and an End
// with more than a comment after it is none. The code's first line is the file's line after it.
TEST(ReadModuleFile, ADescriptionEndsWithTheEndOfItsTopBegin) {
  const struct {
    std::string description;  // between the VERSION line and the code
    std::int32_t firstLine;
  } cases[] = {
      {"Begin VB.Form F\r\n   Caption = \"End\"\r\n   Tag = \"Send Legend\"\r\nEnd\r\n", 6},
      {"Begin VB.Form F\r\n\tbegin VB.Label L\r\n\t\tCaption = \"x\" 'End\r\n\tEND   ' label\r\n"
       "End\r\n",
       7},
      {"Begin VB.Form F\r\n   BeginProperty Font\r\n      Name = \"Arial\"\r\n   EndProperty\r\n"
       "   Endless = 1\r\n   End x\r\nEnd\r\n",
       9},
      {"Begin VB.Form F\rBegin VB.Label L\nEnd\rEnd\r\n", 6},  // bare CR and LF line breaks
  };
  for (const auto& c : cases) {
    const std::string text =
        "VERSION 5.00\r\n" + c.description + "Attribute VB_Name = \"F\"\r\nDim x\r\n";
    SCOPED_TRACE(c.description);
    const ModuleFile form = ReadModuleFile(text, ComponentKind::Form);
    EXPECT_EQ(form.type, 5);
    EXPECT_EQ(form.name, "F");
    EXPECT_EQ(form.code, "Dim x\r\n");
    EXPECT_EQ(form.firstLine, c.firstLine + 1);  // after the VB_Name line
  }
  // An Attribute line inside the description: its End is missing, told at its Begin line.
  try {
    ReadModuleFile(
        "VERSION 5.00\r\nBegin VB.Form F\r\n  Begin VB.Label L\r\n  End\r\n"
        "Attribute VB_Name = \"F\"\r\n",
        ComponentKind::Form);
    ADD_FAILURE() << "no error";
  } catch (const FormatError& e) {
    EXPECT_EQ(e.Line(), 2);
  }
}

TEST(ReadModuleFile, AContinuedLineThatLooksLikeAnAttributeIsCode) {
  const ModuleFile module = ReadModuleFile(
      "Attribute VB_Name = \"M\"\r\nCall Log(1, _\r\nAttribute = 2)\r\n", ComponentKind::Module);
  EXPECT_EQ(module.code, "Call Log(1, _\r\nAttribute = 2)\r\n");
}

// The code without its member Attribute lines read the plain way: line by line, every line shown
// written with a CR LF after it, and for each line hidden the shown line that follows it.
struct Shown {
  std::string code;
  std::vector<std::int32_t> hiddenBefore;
};

Shown ReferenceHideMemberAttributes(std::string_view code) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0; at < code.size();) {
    const std::size_t end = std::min(code.find_first_of("\r\n", at), code.size());
    lines.push_back(code.substr(at, end - at));
    at = end + (code.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  const auto lower = [](std::string_view s) {
    std::string small(s);
    for (char& c : small) {
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return small;
  };
  const auto trimmedLeft = [](std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
  };
  const auto trimmed = [&](std::string_view s) {
    s = trimmedLeft(s);
    return s.substr(0, s.find_last_not_of(" \t") + 1);
  };
  Shown shown;
  bool continued = false;
  bool any = false;
  for (const std::string_view line : lines) {
    any = any || lower(trimmedLeft(line)).starts_with("attribute");
  }
  if (!any) {
    return Shown{std::string(code), {}};
  }
  std::int32_t count = 0;
  for (const std::string_view line : lines) {
    const bool hidden = !continued && lower(trimmedLeft(line).substr(0, 10)) == "attribute ";
    const std::string_view t = trimmed(line);
    continued = !t.empty() && t.back() == '_' &&
                (t.size() == 1 || t[t.size() - 2] == ' ' || t[t.size() - 2] == '\t');
    if (hidden) {
      shown.hiddenBefore.push_back(count + 1);
    } else {
      shown.code += std::string(line) + "\r\n";
      ++count;
    }
  }
  return shown;
}

TEST(HideMemberAttributes, AgreesWithTheLineByLineReadingOfRandomCode) {
  // Attribute lines and lines that only look like them, after continued lines or not, with
  // every kind of line break, a run of lines ending in CR LF between them or not.
  const std::vector<std::string> lines = {"Attribute A.VB_Description = \"x\"",
                                          "  ATTRIBUTE m.VB_VarHelpID = -1",
                                          "Attributes = 2",
                                          "Attribute",
                                          "Call Log(1, _",
                                          "x = 1 _",
                                          "Dim x_",
                                          "Sub A()",
                                          "End Sub",
                                          "",
                                          "\tattribute B.VB_UserMemId = 0",
                                          "' Attribute in a comment"};
  const std::vector<std::string> breaks = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    std::string code;
    const auto count = random() % 30;
    for (std::size_t i = 0; i < count; ++i) {
      code += lines[random() % lines.size()] + breaks[random() % breaks.size()];
    }
    if (random() % 3 == 0) {
      code += lines[random() % lines.size()];  // a last line without a line break
    }
    ModuleFile module;
    std::string scratch;
    const std::string_view shown = HideMemberAttributes(code, module, scratch);
    const Shown expected = ReferenceHideMemberAttributes(code);
    ASSERT_EQ(shown, expected.code) << code;
    ASSERT_EQ(module.hiddenBefore, expected.hiddenBefore) << code;
  }
}

TEST(ReadModuleFile, AModuleOrClassWithoutItsVbNameComesNamelessWithAllItsCode) {
  const struct {
    ComponentKind kind;
    std::string text;
    const char* code;
  } cases[] = {
      {ComponentKind::Module, "\r\nOption Explicit\r\nSub A()\r\nEnd Sub\r\n",
       "\r\nOption Explicit\r\nSub A()\r\nEnd Sub\r\n"},  // blank lines above are code
      {ComponentKind::Module, "", ""},
      {ComponentKind::Module, "Attribute VB_Exposed = False\r\nDim x\r\n", "Dim x\r\n"},
      {ComponentKind::Class, "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nDim m_Id\r\n", "Dim m_Id\r\n"},
  };
  for (const auto& c : cases) {
    const ModuleFile module = ReadModuleFile(c.text, c.kind);
    EXPECT_EQ(module.name, "") << c.text;
    EXPECT_EQ(module.code, c.code) << c.text;
  }
  // A form must name itself.
  EXPECT_THROW(
      ReadModuleFile("VERSION 5.00\r\nBegin VB.Form F\r\nEnd\r\nSub A()\r\n", ComponentKind::Form),
      FormatError);
}

TEST(ReadModuleFile, AFileThatIsNotWhatItsKindSaysIsRefused) {
  const std::string form = kForm;
  const struct {
    ComponentKind kind;
    std::string text;
  } cases[] = {
      {ComponentKind::UserControl, form},  // a form saved as .ctl
      {ComponentKind::Class, form},
      {ComponentKind::Module, form},
      {ComponentKind::Form, "VERSION 1.0 CLASS\r\nBEGIN\r\nEND\r\nAttribute VB_Name = \"C\"\r\n"},
      {ComponentKind::Form, "VERSION 5.00\r\nBegin VB.Form F\r\n  Begin VB.Label L\r\n"},  // no End
      {ComponentKind::Form, "VERSION 5.00\r\nBegin VB.Form F\r\nEnd\r\nOption Explicit\r\n"},
      {ComponentKind::Designer, "\x01\x02binary"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(ReadModuleFile(c.text, c.kind), FormatError) << c.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace tessaly::host::files
