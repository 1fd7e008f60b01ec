#include "host/files/module_file.h"

#include <gtest/gtest.h>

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
