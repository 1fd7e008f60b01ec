/*
 * Checks how relationship XML becomes a list of types, targets and external flags, and how a
 * target is joined to the folder of the part that refers to it. The first test feeds one string
 * that mixes unusual spellings with elements to pass over. The second runs a table of source and
 * target pairs, then checks the names of the parts that hold relationships.
 */
#include "office/package_relationships.h"

#include <gtest/gtest.h>

namespace tessaly::office {
namespace {

TEST(PackageRelationships, ReadsEachRelationshipsTypeAndTargetAsWritten) {
  const std::vector<Relationship> read = ParseRelationships(
      "<?xml version=\"1.0\"?><!-- <Relationship Type=\"comment\"/> -->"
      "<r:Relationships xmlns:r=\"x\"><r:Relationship Id = 'rId1' Type='a&amp;b' "
      "Target=\"x&#47;y&#x2E;bin\"/>\n<Relationship Target=\"http://e/\" TargetMode=\"External\" "
      "Type=\"t\"></Relationship><RelationshipOther Type=\"no\"/><Relationship Type=\"&bogus;\" "
      "Target=\"&#xZZ;\"/><Relationship Type=\"cut");
  // The commented-out element and RelationshipOther do not count. The last element, cut off inside
  // its Type value, does count, with an empty type.
  ASSERT_EQ(read.size(), 4U);
  EXPECT_EQ(read[0].type, "a&b");
  EXPECT_EQ(read[0].target, "x/y.bin");
  EXPECT_FALSE(read[0].external);
  EXPECT_EQ(read[1].type, "t");
  EXPECT_TRUE(read[1].external);
  EXPECT_EQ(read[2].type, "&bogus;");
  EXPECT_EQ(read[2].target, "&#xZZ;");
  EXPECT_EQ(read[3].type, "");
}

TEST(PackageRelationships, ResolvesTargetsFromTheirSourcesFolder) {
  struct Row {
    const char* source;
    const char* target;
    const char* part;
  };
  // An empty source stands for the package root. In the last row the first ".." uses up "xl" and
  // the other two have nothing left to drop, so the result is "p.bin".
  const Row rows[] = {
      {"", "xl/workbook.xml", "xl/workbook.xml"},
      {"", "/xl/workbook.xml", "xl/workbook.xml"},
      {"xl/workbook.xml", "vbaProject.bin", "xl/vbaProject.bin"},
      {"xl/workbook.xml", "/word/vbaProject.bin", "word/vbaProject.bin"},
      {"xl/sub/workbook.xml", "../vba/./p.bin", "xl/vba/p.bin"},
      {"xl/workbook.xml", "../../../p.bin", "p.bin"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ResolveTarget(row.source, row.target), row.part) << row.source << " " << row.target;
  }
  EXPECT_EQ(RelationshipsPartOf(""), "_rels/.rels");
  EXPECT_EQ(RelationshipsPartOf("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
}

}  // namespace
}  // namespace tessaly::office
