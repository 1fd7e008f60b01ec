#include "search/tables.h"

#include <gtest/gtest.h>

namespace tessaly::search {
namespace {

TEST(ComponentTypeTable, GivesPictureAndGroupOfEverySearchedType) {
  struct Row {
    std::int32_t type;
    std::string_view image;
    int group;
  };
  const Row rows[] = {
      {1, "StdModule", 1},    {2, "ClassModule", 2}, {3, "MSForm", 0},
      {5, "VBForm", 0},       {6, "VBMDIForm", 0},   {7, "PropPage", 4},
      {8, "UserControl", 3},  {9, "DocObject", 6},   {11, "ActiveXDesigner", 5},
      {101, "DocObject", 8},  {102, "DocObject", 9}, {103, "DocObject", 10},
      {104, "DocObject", 11},
  };
  for (const Row& row : rows) {
    const auto info = LookUpComponentType(row.type);
    ASSERT_TRUE(info.has_value()) << row.type;
    EXPECT_EQ(info->image, row.image);
    EXPECT_EQ(info->groupIndex, row.group);
  }
}

TEST(ComponentTypeTable, ResourceFilesRelatedDocumentsAndUnknownTypesAreNotSearched) {
  for (const std::int32_t type : {4, 10, 0, 12, -1, 100}) {
    EXPECT_FALSE(LookUpComponentType(type).has_value()) << type;
  }
}

TEST(ProjectTypeTable, KnowsTheFourProjectTypesAndTheOfficeDocumentProject) {
  EXPECT_EQ(LookUpProjectImage(0), "StandardExe");
  EXPECT_EQ(LookUpProjectImage(1), "ActiveXExe");
  EXPECT_EQ(LookUpProjectImage(2), "ActiveXDll");
  EXPECT_EQ(LookUpProjectImage(3), "ActiveXControl");
  EXPECT_EQ(LookUpProjectImage(100), "DocObject");
  EXPECT_FALSE(LookUpProjectImage(4).has_value());
  EXPECT_FALSE(LookUpProjectImage(-1).has_value());
}

TEST(GroupTable, NamesByIndex) {
  EXPECT_EQ(kGroupNames[0], "Forms");
  EXPECT_EQ(kGroupNames[2], "Class Modules");
  EXPECT_EQ(kGroupNames[7], "Related Documents");
  EXPECT_EQ(kGroupNames[8], "Microsoft Excel Objects");
  EXPECT_EQ(kGroupNames[9], "Microsoft Word Objects");
}

}  // namespace
}  // namespace tessaly::search
