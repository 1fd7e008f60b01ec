#include "office/project_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "office/testing/project_writer.h"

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

// MS-OVBA's Data Encryption: what the writer encrypts (with every count of bytes of no meaning
// that a seed gives, 0 to 3) decrypts to itself; what is not such a value decrypts to nothing.
TEST(ProjectStream, ProjectDataDecryptsAndAValueOfAnotherFormDoesNot) {
  for (const unsigned seed : {0x00U, 0x02U, 0x1CU, 0x86U, 0xFFU}) {
    for (const std::string& data : {std::string(), std::string(1, '\0'), std::string("\xFF"),
                                    std::string("a password hash\x01\x80")}) {
      const std::string hex =
          testing::EncryptProjectData(data, static_cast<unsigned char>(seed), 0xA2);
      EXPECT_EQ(DecryptProjectData(hex), data) << hex;
    }
  }
  const std::string visible = testing::EncryptProjectData("\xFF", 0x1C, 0xA2);
  for (const std::string& bad :
       {std::string(), std::string("1C"), visible.substr(1), visible.substr(0, visible.size() - 2),
        std::string("1C1FBE") + visible.substr(6),  // version 3
        std::string("ZZ") + visible.substr(2)}) {
    EXPECT_EQ(DecryptProjectData(bad), std::nullopt) << bad;
  }
}

TEST(ProjectStream, GcTellsAProjectLockedForViewing) {
  const auto parse = [](const std::string& gc) {
    return ParseProjectStream("ID=\"{1}\"\r\nName=\"P\"\r\nGC=\"" + gc + "\"\r\n").lockedForViewing;
  };
  EXPECT_TRUE(parse(testing::EncryptProjectData(std::string(1, '\0'), 0x37, 0x10)));
  EXPECT_FALSE(parse(testing::EncryptProjectData("\xFF", 0x37, 0x10)));
  EXPECT_FALSE(parse("1C1EBEBFBFBFBF40"));  // does not decrypt: says nothing
  EXPECT_FALSE(ParseProjectStream("Name=\"P\"\r\n").lockedForViewing);
}

}  // namespace
}  // namespace tessaly::office
