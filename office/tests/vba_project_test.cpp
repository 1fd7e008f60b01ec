#include "office/vba_project.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "office/format_error.h"
#include "office/testing/project_writer.h"

namespace tessaly::office {
namespace {

// The streams of a project held in a map, as a container reader would find them.
class MapStorage : public ProjectStorage {
 public:
  explicit MapStorage(const testing::ProjectStreams& streams)
      : project_(streams.project), vba_(streams.vba.begin(), streams.vba.end()) {}

  std::optional<std::string> ProjectStream() override { return project_; }
  std::optional<std::string> VbaStream(std::string_view name) override {
    const auto found = vba_.find(std::string(name));
    if (found == vba_.end()) {
      return std::nullopt;
    }
    return found->second;
  }

  std::optional<std::string> project_;
  std::map<std::string, std::string> vba_;
};

testing::ProjectPlan EveryKind() {
  testing::ProjectPlan plan;
  plan.modules = {
      testing::Module("ThisWorkbook", "Attribute VB_Name = \"ThisWorkbook\"\r\n",
                      ModuleKind::Document),
      testing::Module("modKit", "Attribute VB_Name = \"modKit\"\r\nSub A()\r\nEnd Sub\r\n",
                      ModuleKind::Standard),
      testing::Module("CStatement", "Attribute VB_Name = \"CStatement\"\r\n", ModuleKind::Class),
      testing::Module("ufPeriod", "Attribute VB_Name = \"ufPeriod\"\r\n", ModuleKind::Form),
  };
  return plan;
}

TEST(VbaProject, ReadsEveryModuleWithItsKindAndSource) {
  const testing::ProjectPlan plan = EveryKind();
  MapStorage storage(testing::WriteProjectStreams(plan));
  const VbaProject project = ReadVbaProject(storage);
  EXPECT_TRUE(project.problems.empty());
  EXPECT_EQ(project.name, "VBAProject");
  ASSERT_EQ(project.modules.size(), plan.modules.size());
  for (std::size_t i = 0; i < plan.modules.size(); ++i) {
    EXPECT_EQ(project.modules[i].streamName, plan.modules[i].name);
    EXPECT_EQ(project.modules[i].kind, plan.modules[i].kind) << plan.modules[i].name;
    EXPECT_EQ(project.modules[i].source, plan.modules[i].source);
  }
}

TEST(VbaProject, WithoutThePROJECTStreamTakesOtherModulesForClasses) {
  MapStorage storage(testing::WriteProjectStreams(EveryKind()));
  storage.project_.reset();
  const VbaProject project = ReadVbaProject(storage);
  ASSERT_EQ(project.modules.size(), 4U);
  EXPECT_EQ(project.modules[0].kind, ModuleKind::Class);
  EXPECT_EQ(project.modules[1].kind, ModuleKind::Standard);
  EXPECT_EQ(project.problems.size(), 1U);
}

TEST(VbaProject, LeavesOutABrokenModuleWithAProblemNamingIt) {
  struct Row {
    const char* what;
    void (*spoil)(MapStorage&);
  };
  const Row rows[] = {
      {"stream missing", [](MapStorage& s) { s.vba_.erase("modKit"); }},
      {"stream cut inside the source",
       [](MapStorage& s) { s.vba_["modKit"].resize(s.vba_["modKit"].size() - 5); }},
      {"only the compiled form", [](MapStorage& s) { s.vba_["modKit"].resize(20); }},
  };
  for (const Row& row : rows) {
    MapStorage storage(testing::WriteProjectStreams(EveryKind()));
    row.spoil(storage);
    const VbaProject project = ReadVbaProject(storage);
    EXPECT_EQ(project.modules.size(), 3U) << row.what;
    ASSERT_EQ(project.problems.size(), 1U) << row.what;
    EXPECT_EQ(project.problems[0].module, "modKit") << row.what;
  }
}

TEST(VbaProject, AModuleWrittenWithoutItsSourceIsAProblem) {
  testing::ProjectPlan plan = EveryKind();
  plan.modules[2].withoutSource = true;
  MapStorage storage(testing::WriteProjectStreams(plan));
  const VbaProject project = ReadVbaProject(storage);
  EXPECT_EQ(project.modules.size(), 3U);
  ASSERT_EQ(project.problems.size(), 1U);
  EXPECT_EQ(project.problems[0].module, "CStatement");
  EXPECT_NE(project.problems[0].message.find("compiled"), std::string::npos);
}

// Modules that name one stream: 64 modules of one small file named the same stream, whose
// source decompresses to 4 MB, and each was decompressed again.
TEST(VbaProject, ReadsAStreamThatSeveralModulesNameOnceForTheFirst) {
  testing::ProjectPlan plan;
  const std::string big = "Attribute VB_Name = \"modShared\"\r\n" + std::string(1 << 22, 'x');
  for (int i = 0; i < 64; ++i) {
    plan.modules.push_back(testing::Module("mod" + std::to_string(i), big, ModuleKind::Standard));
    plan.modules.back().streamName = i % 2 == 0 ? "modShared" : "MODSHARED";
  }
  MapStorage storage(testing::WriteProjectStreams(plan));
  const VbaProject project = ReadVbaProject(storage);
  ASSERT_EQ(project.modules.size(), 1U);
  EXPECT_EQ(project.modules[0].dirName, "mod0");
  ASSERT_EQ(project.problems.size(), 1U);
  EXPECT_EQ(project.problems[0].module, "");
  EXPECT_EQ(project.problems[0].message,
            "63 more module(s) of the dir stream name the stream 'modShared' of an earlier one; "
            "they are left out");
}

TEST(VbaProject, KeepsEachSourceInTheMemoryItTakes) {
  testing::ProjectPlan plan;
  for (int i = 0; i < 16; ++i) {
    plan.modules.push_back(
        testing::Module("m" + std::to_string(i), "Sub A()", ModuleKind::Standard));
  }
  MapStorage storage(testing::WriteProjectStreams(plan));
  const VbaProject project = ReadVbaProject(storage);
  ASSERT_EQ(project.modules.size(), 16U);
  for (const VbaModule& module : project.modules) {
    EXPECT_LT(module.source.capacity(), 64U);
  }
}

TEST(VbaProject, BoundsWhatTheDirStreamAndTheSourcesDecompressTo) {
  testing::ProjectPlan plan = EveryKind();
  plan.modules[1].source += std::string(6000, '\'');
  plan.modules[3].source += std::string(6000, '\'');
  MapStorage storage(testing::WriteProjectStreams(plan));
  const std::size_t dirSize = testing::DirStream(plan).size();
  // The dir stream past the bound: no project.
  EXPECT_THROW(ReadVbaProject(storage, dirSize - 1), FormatError);
  // Room for the dir stream and the first sources, not for the last one.
  const std::size_t most =
      std::max(dirSize, plan.modules[0].source.size() + plan.modules[1].source.size() +
                            plan.modules[2].source.size() + 100);
  const VbaProject project = ReadVbaProject(storage, most);
  EXPECT_EQ(project.modules.size(), 3U);
  ASSERT_EQ(project.problems.size(), 1U);
  EXPECT_EQ(project.problems[0].module, "ufPeriod");
  EXPECT_NE(project.problems[0].message.find("that a project's sources may take together"),
            std::string::npos)
      << project.problems[0].message;
}

TEST(VbaProject, WithoutAReadableDirStreamThereIsNoProject) {
  MapStorage storage(testing::WriteProjectStreams(EveryKind()));
  storage.vba_.erase("dir");
  EXPECT_THROW(ReadVbaProject(storage), FormatError);
  storage.vba_["dir"] = "not compressed";
  EXPECT_THROW(ReadVbaProject(storage), FormatError);
}

}  // namespace
}  // namespace tessaly::office
