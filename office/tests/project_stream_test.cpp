#include "office/project_stream.h"

#include <gtest/gtest.h>

namespace tessaly::office {
namespace {

TEST(ProjectStream, TellsTheModuleKindsApartUpToTheFirstSection) {
  const ProjectStream project = ParseProjectStream(
      "ID=\"{00000000-0000-0000-0000-000000000000}\"\r\n"
      "Document=ThisWorkbook/&H00000000\r\n"
      "Document=Sheet1/&H00000000\r\n"
      "Package={AC9F2F90-E877-11CE-9F68-00AA00574A4F}\r\n"
      "BaseClass=ufPeriod\r\n"
      "Module=modKit\r\n"
      "Class=CStatement\n"
      "Name=\"LedgerKit\"\r\n"
      "\r\n"
      "[Workspace]\r\n"
      "Module=NotAModule\r\n");
  EXPECT_EQ(project.name, "LedgerKit");
  ASSERT_EQ(project.modules.size(), 5U);
  EXPECT_EQ(project.KindOf("ThisWorkbook"), ModuleKind::Document);
  EXPECT_EQ(project.KindOf("Sheet1"), ModuleKind::Document);
  EXPECT_EQ(project.KindOf("ufPeriod"), ModuleKind::Form);
  EXPECT_EQ(project.KindOf("modKit"), ModuleKind::Standard);
  EXPECT_EQ(project.KindOf("CStatement"), ModuleKind::Class);
  EXPECT_FALSE(project.KindOf("NotAModule").has_value());
}

TEST(ProjectStream, FindsANameThatDiffersInLetterCaseAfterAnExactOne) {
  const ProjectStream project =
      ParseProjectStream("Class=cstatement\r\nModule=CStatement\r\nClass=Helper\r\n");
  EXPECT_EQ(project.KindOf("CStatement"), ModuleKind::Standard);
  EXPECT_EQ(project.KindOf("cStatement"), ModuleKind::Class);
  EXPECT_EQ(project.KindOf("HELPER"), ModuleKind::Class);
}

}  // namespace
}  // namespace tessaly::office
