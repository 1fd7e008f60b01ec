#include "office/module_document_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "office/testing/container_writer.h"

namespace tessaly::office {
namespace {

namespace fs = std::filesystem;

const fs::path kModuleDirectory = TESSALY_READER_MODULE_DIRECTORY;
const fs::path kStaleModule = TESSALY_STALE_READER_MODULE;

// A fresh directory, removed with what it holds at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string name = (fs::temp_directory_path() / "tessaly-reader-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary directory");
    }
    path_ = name;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string Workbook() {
  testing::ProjectPlan plan;
  plan.name = "Book";
  plan.modules = {testing::Module("modMain", "Attribute VB_Name = \"modMain\"\r\nSub Main()\r\n",
                                  ModuleKind::Standard)};
  return testing::Document(testing::ContainerKind::Xlsm, testing::WriteProjectStreams(plan));
}

// The message of the DocumentError that reading the bytes throws; empty when none is thrown.
std::string ReadError(DocumentReader& reader, std::string_view bytes) {
  try {
    reader.Read(bytes);
  } catch (const DocumentError& e) {
    return e.what();
  }
  return {};
}

TEST(ModuleDocumentReader, ReadsWithTheFirstModuleFoundInTheDirectoriesInOrder) {
  const ScratchDirectory empty;
  ModuleDocumentReader reader({empty.Path(), kModuleDirectory});
  const OfficeDocument document = reader.Read(Workbook());
  EXPECT_EQ(document.application, OfficeApplication::Excel);
  ASSERT_TRUE(document.project.has_value());
  ASSERT_EQ(document.project->modules.size(), 1U);
  EXPECT_EQ(document.project->modules[0].streamName, "modMain");
  // The reader's own errors come across as they are.
  EXPECT_EQ(ReadError(reader, "PK\x03\x04 cut off").rfind("it is a damaged zip package", 0), 0U);
}

TEST(ModuleDocumentReader, AModuleThatIsMissingOrOfAnotherBuildFailsEveryReadNamingIt) {
  const ScratchDirectory missing;
  const ScratchDirectory stale;
  fs::copy_file(kStaleModule, stale.Path() / ModuleDocumentReader::FileName());
  const std::string missingFile = (missing.Path() / ModuleDocumentReader::FileName()).string();
  const std::string staleFile = (stale.Path() / ModuleDocumentReader::FileName()).string();
  struct Row {
    std::vector<fs::path> directories;
    std::string error;
  };
  const Row rows[] = {
      {{missing.Path()},
       "the reader of Office documents cannot be loaded: " + missingFile +
           ": cannot open shared object file: No such file or directory"},
      {{stale.Path(), missing.Path()},
       "the reader of Office documents cannot be loaded: " + staleFile +
           ": a module of another build (reader version " +
           std::to_string(kReaderModuleVersion + 1) + ", this program needs " +
           std::to_string(kReaderModuleVersion) +
           "); install this program and its module together; " + missingFile +
           ": cannot open shared object file: No such file or directory"},
      {{},
       "the reader of Office documents cannot be loaded: no directory to look for " +
           std::string(ModuleDocumentReader::FileName()) + " in"},
  };
  const std::string workbook = Workbook();
  for (const Row& row : rows) {
    ModuleDocumentReader reader(row.directories);
    EXPECT_EQ(ReadError(reader, workbook), row.error);
    EXPECT_EQ(ReadError(reader, workbook), row.error);
  }
}

}  // namespace
}  // namespace tessaly::office
