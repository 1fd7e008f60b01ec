#include "host/files/project_file.h"

#include <gtest/gtest.h>

namespace tessaly::host::files {
namespace {

TEST(ParseProjectFile, NameTypeAndComponentsInTheFilesOrder) {
  const ProjectFile project = ParseProjectFile(
      "Type=OleDll\r\n"
      "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#..\\stdole2.tlb#OLE\r\n"
      "Object={831FDD16-0C5C-11D2-A9FC-0000F8754DA1}#2.0#0; MSCOMCTL.OCX\r\n"
      "Class=CCustomer; Classes\\Customer.cls\r\n"
      "Module=modMain; ..\\Shared\\Main Module.bas\r\n"
      "Form=frmMain.frm\r\n"
      "ResFile32=\"Core.res\"\r\n"
      "RelatedDoc=..\\Docs\\readme.txt\r\n"
      "UserControl=ucGauge.ctl\r\n"
      "PropertyPage=ppGeneral.pag\r\n"
      "UserDocument=udDoc.dob\r\n"
      "Designer=deData.dsr\r\n"
      "Startup=\"(None)\"\r\n"
      "Name=\"CoreLib\"\r\n"
      "\r\n"
      "[MS Transaction Server]\r\n"
      "Form=NotAComponent.frm\r\n");
  EXPECT_EQ(project.name, "CoreLib");
  EXPECT_EQ(project.type, 2);
  const std::vector<std::pair<ComponentKind, std::string>> expected = {
      {ComponentKind::Class, "Classes\\Customer.cls"},
      {ComponentKind::Module, "..\\Shared\\Main Module.bas"},
      {ComponentKind::Form, "frmMain.frm"},
      {ComponentKind::ResFile, "Core.res"},
      {ComponentKind::RelatedDoc, "..\\Docs\\readme.txt"},
      {ComponentKind::UserControl, "ucGauge.ctl"},
      {ComponentKind::PropertyPage, "ppGeneral.pag"},
      {ComponentKind::UserDocument, "udDoc.dob"},
      {ComponentKind::Designer, "deData.dsr"},
  };
  ASSERT_EQ(project.components.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(project.components[i].kind, expected[i].first) << i;
    EXPECT_EQ(project.components[i].path, expected[i].second);
  }
  EXPECT_EQ(project.components[0].line, 4);
  // The names that Class= and Module= give, for files without their own.
  EXPECT_EQ(project.components[0].name, "CCustomer");
  EXPECT_EQ(project.components[1].name, "modMain");
  EXPECT_EQ(project.components[2].name, "");
  EXPECT_TRUE(project.problems.empty());
}

TEST(ParseProjectFile, TypeNumbers) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"Exe", 0}, {"OleExe", 1}, {"OleDll", 2}, {"Control", 3}};
  for (const auto& [type, number] : cases) {
    EXPECT_EQ(ParseProjectFile(std::string("Type=") + type + "\nName=\"P\"\n").type, number);
  }
  const ProjectFile odd = ParseProjectFile("Name=\"P\"\nType=Addin\n");
  EXPECT_EQ(odd.type, 0);
  ASSERT_EQ(odd.problems.size(), 1U);
  EXPECT_EQ(odd.problems[0].line, 2);
}

TEST(ParseProjectFile, TextWithoutATypeIsNoProject) {
  EXPECT_THROW(ParseProjectFile("VBGROUP 5.0\r\nProject=A.vbp\r\n"), FormatError);
  EXPECT_THROW(ParseProjectFile(""), FormatError);
}

TEST(ParseGroupFile, ProjectsInTheFilesOrderWithTheirLines) {
  const auto projects =
      ParseGroupFile("VBGROUP 5.0\r\nStartupProject=App\\App.vbp\r\nProject=..\\Lib\\Core.vbp\r\n");
  ASSERT_EQ(projects.size(), 2U);
  EXPECT_EQ(projects[0].path, "App\\App.vbp");
  EXPECT_EQ(projects[0].line, 2);
  EXPECT_EQ(projects[1].path, "..\\Lib\\Core.vbp");
  EXPECT_EQ(projects[1].line, 3);
  EXPECT_THROW(ParseGroupFile("Type=Exe\r\n"), FormatError);
}

}  // namespace
}  // namespace tessaly::host::files
