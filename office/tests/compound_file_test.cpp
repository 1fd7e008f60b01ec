#include "office/compound_file.h"

#include <gtest/gtest.h>

#include "office/bytes.h"
#include "office/format_error.h"
#include "office/testing/container_files.h"

namespace tessaly::office {
namespace {

const std::string kBig(5000, 'b');   // in sectors of its own, 0 to 9
const std::string kSmall = "small";  // in the mini stream

std::string File() {
  return testing::WriteCompoundFile(
      {{"Big", kBig}, {"VBA/dir", kSmall}, {"VBA/Module1", std::string(700, 'm')}});
}

void PutU32(std::string& file, std::size_t at, std::uint32_t value) {
  std::string bytes;
  AppendU32(bytes, value);
  file.replace(at, 4, bytes);
}

std::size_t SectorAt(std::uint32_t sector) {
  return (std::size_t{sector} + 1) * 512;
}

TEST(CompoundFile, ReadsStreamsInSectorsAndInTheMiniStreamByNameInAnyCase) {
  const std::string bytes = File();
  CompoundFile file(bytes);
  const std::optional<CompoundFile::EntryId> big = file.Child(CompoundFile::kRoot, "big");
  ASSERT_TRUE(big.has_value());
  EXPECT_FALSE(file.IsStorage(*big));
  EXPECT_EQ(file.Read(*big), kBig);
  EXPECT_EQ(file.Read(*big, 10), kBig.substr(0, 10));
  const std::optional<CompoundFile::EntryId> vba = file.Child(CompoundFile::kRoot, "VBA");
  ASSERT_TRUE(vba.has_value());
  EXPECT_TRUE(file.IsStorage(*vba));
  EXPECT_EQ(file.Read(*file.Child(*vba, "dir")), kSmall);
  EXPECT_EQ(file.Read(*file.Child(*vba, "MODULE1")), std::string(700, 'm'));
  EXPECT_FALSE(file.Child(*vba, "Big").has_value());
}

TEST(CompoundFile, RefusesChainsAndTreesThatLoopOrLeadOutsideTheFile) {
  const std::string good = File();
  const std::size_t fat = SectorAt(ReadU32(good, 0x4C));
  const std::size_t directory = SectorAt(ReadU32(good, 0x30));
  const auto entry = [&](std::uint32_t id) { return directory + 128 * std::size_t{id}; };
  const std::uint32_t firstChild = ReadU32(good, entry(0) + 0x4C);
  // The entry named "Big": the first of the root's children written.
  const std::uint32_t big = 1;
  struct Row {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    const char* reason;
  };
  const Row rows[] = {
      {"a chain back into itself", fat + 4 * 5, 2, "comes back to sector 2"},
      {"a chain ending early", fat + 4 * 3, 0xFFFFFFFE, "cut off"},
      {"a chain leading past the file", fat + 4 * 3, 90000, "sector 90000"},
      {"a start past the file", entry(big) + 0x74, 90000, "sector 90000"},
      {"a size larger than the file", entry(big) + 0x78, 0x7FFFFFFF, "more than the file holds"},
      {"a tree back to an entry", entry(firstChild) + 0x44, firstChild, "comes back to entry"},
      {"a tree to an entry it lacks", entry(firstChild) + 0x48, 999, "entry 999"},
      {"a directory chain in a loop", fat + 4 * ReadU32(good, 0x30), ReadU32(good, 0x30),
       "comes back"},
      {"FAT sectors beyond the file", 0x2C, 5000, "more than the file holds"},
  };
  for (const Row& row : rows) {
    std::string bytes = good;
    PutU32(bytes, row.at, row.value);
    try {
      CompoundFile file(bytes);
      const CompoundFile::EntryId id = *file.Child(CompoundFile::kRoot, "Big");
      file.Read(id);
      ADD_FAILURE() << row.what << " was read";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos)
          << row.what << ": " << e.what();
    }
  }
  for (const std::string& bytes : {good.substr(0, 300), good.substr(0, directory)}) {
    EXPECT_THROW(CompoundFile{bytes}, FormatError);
  }
}

}  // namespace
}  // namespace tessaly::office
