/*
 * Checks reading a ZIP archive held in memory, first intact and then with single fields or bytes
 * changed. The archive comes from the test writer, and the helpers find its directory through the
 * end record and overwrite fields at known distances from a member's name. Each refusal must be a
 * FormatError, and for damaged members its message must also give the expected reason, so that a
 * row cannot pass because of some other fault.
 */
#include "office/zip_archive.h"

#include <gtest/gtest.h>

#include "office/bytes.h"
#include "office/format_error.h"
#include "office/testing/container_files.h"

namespace tessaly::office {
namespace {

// A run of one character, which deflate shrinks to a small part of its size. The size tests count
// on exactly 100000 bytes.
const std::string kBig(100000, 'x');

std::string Archive() {
  return testing::WriteZip({{"xl\\vbaProject.bin", kBig}, {"docProps/app.xml", "<app/>"}});
}

// Overwrites the 32-bit field `field` bytes before the first occurrence of `name` at or after
// `from` (a directory entry's or local header's name).
void Patch(std::string& zip, const std::string& name, std::size_t from, std::size_t field,
           std::uint32_t value) {
  // Counting back from the name works for both kinds of header. In a directory entry the name
  // starts at byte 46, so a field of 22 lands on byte 24, the uncompressed size.
  std::string bytes;
  AppendU32(bytes, value);
  zip.replace(zip.find(name, from) - field, 4, bytes);
}

std::size_t Directory(const std::string& zip) {
  // The end record is 22 bytes long when it has no comment, and the directory's offset is at its
  // byte 16, which is 6 bytes before the end of the file.
  return ReadU32(zip, zip.size() - 6);
}

TEST(ZipArchive, ReadsItsMembersByNameWithBackslashesTakenForSlashes) {
  const std::string zip = Archive();
  const ZipArchive archive(zip);
  ASSERT_EQ(archive.Members().size(), 2U);
  EXPECT_EQ(archive.Members()[0].name, "xl/vbaProject.bin");
  // The letter case differs from the stored name on purpose: Find ignores it.
  const ZipArchive::Member* bin = archive.Find("XL/VBAProject.bin");
  ASSERT_NE(bin, nullptr);
  EXPECT_EQ(archive.Read(*bin, 1 << 20), kBig);
  EXPECT_EQ(archive.Read(*archive.Find("docProps/app.xml"), 100), "<app/>");
  EXPECT_EQ(archive.Find("xl/missing.bin"), nullptr);
}

TEST(ZipArchive, RefusesWhatLiesOutsideItsBytesOrDeclaresMoreThanItsDataCanHold) {
  const std::string name = "xl\\vbaProject.bin";
  struct Row {
    const char* what;
    std::string zip;
    const char* reason;
  };
  std::vector<Row> rows;
  // Each row starts from a new intact archive, so it holds exactly one change.
  const auto changed = [&](const char* what, auto change, const char* reason) {
    std::string zip = Archive();
    change(zip);
    rows.push_back({what, zip, reason});
  };
  // A directory entry's sizes are 22 and 26 bytes before its name, its local header's offset 4;
  // a local header's sizes 8 and 12 bytes before its name.
  changed(
      "declared 1 GiB", [&](std::string& zip) { Patch(zip, name, Directory(zip), 22, 1U << 30); },
      "more than its compressed data can hold");
  // One byte more than the real 100000; the next row declares one byte less. Both must be noticed,
  // since either way the declared size is false.
  changed(
      "declared more than it inflates to",
      [&](std::string& zip) { Patch(zip, name, Directory(zip), 22, 100001); },
      "inflates to 100000");
  changed(
      "declared less than it inflates to",
      [&](std::string& zip) { Patch(zip, name, Directory(zip), 22, 99999); },
      "more than the 99999");
  changed(
      "compressed size past the end",
      [&](std::string& zip) { Patch(zip, name, Directory(zip), 26, 0x7FFFFFF0); },
      "runs past the end");
  changed(
      "local header elsewhere", [&](std::string& zip) { Patch(zip, name, Directory(zip), 4, 7); },
      "no local header");
  // Byte 8 of a directory entry starts its flags, whose lowest bit marks encryption; byte 10
  // starts the compression method.
  changed(
      "encrypted", [&](std::string& zip) { zip[Directory(zip) + 8] = 1; }, "is encrypted");
  changed(
      "another method", [&](std::string& zip) { zip[Directory(zip) + 10] = 12; }, "method 12");
  // A local header is 30 bytes and its name follows, so this is the first byte of the compressed
  // data. The low three bits of 0xFF announce a last block of the reserved type, which no inflater
  // accepts.
  changed(
      "deflate data damaged",
      [&](std::string& zip) { zip[30 + name.size()] = static_cast<char>(0xFF); }, "damaged");
  for (const Row& row : rows) {
    // Opening and reading share one try block, since a fault may be found at either step. The
    // limit of 1 GiB equals the largest size declared above, so that row is refused for its data
    // and not for the caller's limit.
    try {
      const ZipArchive archive(row.zip);
      archive.Read(*archive.Find("xl/vbaProject.bin"), std::uint64_t{1} << 30);
      ADD_FAILURE() << row.what << " was read";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos)
          << row.what << ": " << e.what();
    }
  }
  const std::string zip = Archive();
  const ZipArchive archive(zip);
  // The archive is intact here; the limit alone, one byte below the member's size, must cause the
  // refusal.
  EXPECT_THROW(archive.Read(*archive.Find("xl/vbaProject.bin"), 99999), FormatError);
}

TEST(ZipArchive, RefusesADirectoryThatIsMissingCutOffOrOutsideTheFile) {
  const std::string zip = Archive();
  std::string outside = zip;
  outside[outside.size() - 6] = static_cast<char>(0xF0);  // the directory's offset
  std::string tooMany = zip;
  tooMany[tooMany.size() - 12] = static_cast<char>(0xFF);  // its count of members
  // The first cut takes the whole 22-byte end record and 8 bytes before it. The last one removes
  // the directory but keeps the end record, so the stored offset now points at the end record
  // itself.
  for (const std::string& bytes : {zip.substr(0, zip.size() - 30), outside, tooMany,
                                   zip.substr(0, Directory(zip)) + zip.substr(zip.size() - 22)}) {
    EXPECT_THROW(ZipArchive{bytes}, FormatError);
  }
}

}  // namespace
}  // namespace tessaly::office
