#include "office/dir_stream.h"

#include <gtest/gtest.h>

#include "office/bytes.h"
#include "office/testing/project_writer.h"

namespace tessaly::office {
namespace {

testing::ProjectPlan TwoModules() {
  testing::ProjectPlan plan;
  plan.name = "Ledger";
  plan.codePage = 1251;
  plan.modules = {
      testing::Module("Module1", "Attribute VB_Name = \"Module1\"\r\n", ModuleKind::Standard),
      testing::Module("Sheet1", "Attribute VB_Name = \"Sheet1\"\r\n", ModuleKind::Document)};
  return plan;
}

TEST(DirStream, ReadsProjectAndModulesPastTheRecordsItDoesNotNeed) {
  const DirStream dir = ParseDirStream(testing::DirStream(TwoModules()));
  EXPECT_FALSE(dir.problem.has_value()) << *dir.problem;
  EXPECT_EQ(dir.name, "Ledger");
  EXPECT_EQ(dir.codePage, 1251);
  EXPECT_EQ(dir.sysKind, 1U);
  EXPECT_EQ(dir.declaredModules, 2);
  ASSERT_EQ(dir.modules.size(), 2U);
  EXPECT_EQ(dir.modules[0].name, "Module1");
  EXPECT_EQ(dir.modules[0].streamName, "Module1");
  EXPECT_TRUE(dir.modules[0].procedural);
  EXPECT_EQ(dir.modules[1].name, "Sheet1");
  EXPECT_FALSE(dir.modules[1].procedural);
  // The writer's stand-in for the compiled form: 16 + name + 16 bytes.
  EXPECT_EQ(dir.modules[1].textOffset, 16U + 6U + 16U);
}

TEST(DirStream, TakesTheUnicodeStreamNameOverItsCodePageForm) {
  testing::ProjectPlan plan;
  plan.modules = {testing::Module("Modul\xE4", "", ModuleKind::Standard)};
  plan.modules[0].streamName = "Modul\xC3\xA4";
  const DirStream dir = ParseDirStream(testing::DirStream(plan));
  ASSERT_EQ(dir.modules.size(), 1U);
  EXPECT_EQ(dir.modules[0].name, "Modul\xE4");
  EXPECT_EQ(dir.modules[0].streamName, "Modul\xC3\xA4");
}

// The stream with the record of that id given other data (the first one found from `from`).
std::string WithRecord(std::string stream, std::uint16_t id, std::uint32_t size,
                       std::size_t from = 0) {
  for (std::size_t at = from; at + 6 <= stream.size();) {
    const std::uint16_t found = ReadU16(stream, at);
    const std::uint32_t declared = found == 0x0009 ? 6 : ReadU32(stream, at + 2);
    if (found == id) {
      std::string sizeBytes;
      AppendU32(sizeBytes, size);
      stream.replace(at + 2, 4, sizeBytes);
      return stream;
    }
    at += 6 + declared;
  }
  ADD_FAILURE() << "no record " << id;
  return stream;
}

TEST(DirStream, KeepsTheModulesBeforeAMalformedRecordAndSaysWhere) {
  const std::string good = testing::DirStream(TwoModules());
  const std::size_t secondModule = good.find("Sheet1") - 6;
  struct Row {
    const char* what;
    std::string stream;
    std::size_t modulesKept;
  };
  const Row rows[] = {
      {"cut off inside a header", good.substr(0, 3), 0},
      {"a project record runs past the end", WithRecord(good, 0x0004, 0x7FFFFFFF), 0},
      {"a code page of the wrong size", WithRecord(good, 0x0003, 4), 0},
      {"the second module's offset runs past the end",
       WithRecord(good, 0x0031, 0xFFFFFFF0, secondModule), 1},
      {"cut off inside the second module", good.substr(0, secondModule + 20), 1},
      {"a module record outside a module",
       good.substr(0, good.find("Module1") - 6) + std::string("\x2B\x00\x00\x00\x00\x00", 6), 0},
  };
  for (const Row& row : rows) {
    const DirStream dir = ParseDirStream(row.stream);
    EXPECT_TRUE(dir.problem.has_value()) << row.what;
    EXPECT_EQ(dir.modules.size(), row.modulesKept) << row.what;
  }
}

}  // namespace
}  // namespace tessaly::office
