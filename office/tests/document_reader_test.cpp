#include "office/document_reader.h"

#include <gtest/gtest.h>

#include "office/testing/container_writer.h"

namespace tessaly::office {
namespace {

using testing::ContainerKind;

testing::ProjectPlan Workbook(std::uint16_t codePage) {
  std::string big = "Attribute VB_Name = \"modBig\"\r\n";
  for (int i = 0; big.size() < 11000; ++i) {
    big +=
        "Sub S" + std::to_string(i) + "()\r\n  x = " + std::to_string(i * 31) + "\r\nEnd Sub\r\n";
  }
  testing::ProjectPlan plan;
  plan.name = "Book";
  plan.codePage = codePage;
  plan.modules = {
      testing::Module("ThisWorkbook", "Attribute VB_Name = \"ThisWorkbook\"\r\n",
                      ModuleKind::Document),
      // MODULENAME and the PROJECT stream say "modbig"; the stream is "modBig".
      testing::Module("modbig", big, ModuleKind::Standard),
      testing::Module("CStatement", "Attribute VB_Name = \"CStatement\"\r\n", ModuleKind::Class),
      testing::Module("ufPeriod", "Attribute VB_Name = \"ufPeriod\"\r\n", ModuleKind::Form),
  };
  plan.modules[1].streamName = "modBig";
  plan.modules[1].projectStreamName = "modBig";
  return plan;
}

TEST(OfficeDocument, ReadsTheProjectFromEveryContainerKind) {
  struct Row {
    ContainerKind kind;
    OfficeApplication application;
  };
  const Row rows[] = {
      {ContainerKind::Xlsm, OfficeApplication::Excel},
      {ContainerKind::Xlsb, OfficeApplication::Excel},
      {ContainerKind::Docm, OfficeApplication::Word},
      {ContainerKind::Pptm, OfficeApplication::PowerPoint},
      {ContainerKind::Xls, OfficeApplication::Excel},
      {ContainerKind::Doc, OfficeApplication::Word},
      {ContainerKind::VbaProjectBin, OfficeApplication::Other},
  };
  for (const Row& row : rows) {
    for (const std::uint16_t codePage : {1252, 1251, 932}) {
      const testing::ProjectPlan plan = Workbook(codePage);
      const std::string bytes = testing::Document(row.kind, testing::WriteProjectStreams(plan));
      ASSERT_TRUE(IsOfficeContainer(bytes));
      const OfficeDocument document = ReadOfficeDocument(bytes);
      EXPECT_EQ(document.application, row.application);
      ASSERT_TRUE(document.project.has_value());
      const VbaProject& project = *document.project;
      EXPECT_TRUE(project.problems.empty()) << project.problems.front().message;
      EXPECT_EQ(project.codePage, codePage);
      ASSERT_EQ(project.modules.size(), 4U);
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(project.modules[i].source, plan.modules[i].source);
        EXPECT_EQ(project.modules[i].kind, plan.modules[i].kind);
      }
      EXPECT_EQ(project.modules[1].streamName, "modBig");
    }
  }
}

TEST(OfficeDocument, ADocumentWithoutMacrosHasNoProject) {
  struct Row {
    std::string bytes;
    OfficeApplication application;
  };
  const Row rows[] = {
      {testing::PackageWithoutMacros(ContainerKind::Xlsm), OfficeApplication::Excel},
      {testing::PackageWithoutMacros(ContainerKind::Docm), OfficeApplication::Word},
      {testing::BinaryWithoutMacros(ContainerKind::Xls), OfficeApplication::Excel},
      {testing::BinaryWithoutMacros(ContainerKind::Doc), OfficeApplication::Word},
  };
  for (const Row& row : rows) {
    const OfficeDocument document = ReadOfficeDocument(row.bytes);
    EXPECT_FALSE(document.project.has_value());
    EXPECT_EQ(document.application, row.application);
  }
}

TEST(OfficeDocument, RefusesWhatItCannotReadWithAClearReason) {
  const std::string xlsm =
      testing::Document(ContainerKind::Xlsm, testing::WriteProjectStreams(Workbook(1252)));
  const std::string bin = testing::VbaProjectBin(testing::WriteProjectStreams(Workbook(1252)));
  struct Row {
    const char* what;
    std::string bytes;
    const char* reason;
  };
  const Row rows[] = {
      {"encrypted package", testing::EncryptedPackage(), "encrypted"},
      {"encrypted Word document", testing::EncryptedWordDocument(), "encrypted"},
      {"encrypted workbook", testing::EncryptedWorkbook(), "encrypted"},
      {"PowerPoint 97-2003", testing::PowerPointPresentation(), "PowerPoint 97-2003"},
      {"truncated zip", xlsm.substr(0, xlsm.size() / 2), "damaged zip"},
      {"truncated compound file", bin.substr(0, 1000), "compound file"},
      {"vbaProject.bin damaged",
       testing::PackageWithVbaPart(ContainerKind::Xlsm, bin.substr(0, 700)), "vbaProject.bin"},
      {"vbaProject.bin declaring 1 GiB",
       testing::PackageDeclaringVbaPartSize(ContainerKind::Xlsm, bin, 1U << 30),
       "more than its compressed data can hold"},
      {"vbaProject.bin declaring more than it holds",
       testing::PackageDeclaringVbaPartSize(ContainerKind::Xlsm, bin,
                                            static_cast<std::uint32_t>(bin.size() + 1)),
       "vbaProject.bin cannot be read"},
      {"vbaProject.bin not a compound file",
       testing::PackageWithVbaPart(ContainerKind::Docm, "just text"), "vbaProject.bin"},
      {"text", "Attribute VB_Name = \"Module1\"", "neither"},
  };
  for (const Row& row : rows) {
    try {
      ReadOfficeDocument(row.bytes);
      ADD_FAILURE() << row.what << " was read";
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos)
          << row.what << ": " << e.what();
    }
  }
}

TEST(OfficeDocument, AMalformedProjectInsideAGoodContainerIsReadAsFarAsItGoes) {
  testing::ProjectStreams streams = testing::WriteProjectStreams(Workbook(1252));
  for (auto& [name, bytes] : streams.vba) {
    if (name == "CStatement") {
      bytes.resize(bytes.size() - 3);  // its last chunk runs past the stream
    }
  }
  const OfficeDocument document =
      ReadOfficeDocument(testing::Document(ContainerKind::Xls, streams));
  ASSERT_TRUE(document.project.has_value());
  EXPECT_EQ(document.project->modules.size(), 3U);
  ASSERT_EQ(document.project->problems.size(), 1U);
  EXPECT_EQ(document.project->problems[0].module, "CStatement");
}

}  // namespace
}  // namespace tessaly::office
