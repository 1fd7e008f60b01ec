#include "office/compression.h"

#include <gtest/gtest.h>

#include <string>

#include "office/format_error.h"
#include "office/testing/project_writer.h"

namespace tessaly::office {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) {
    out += static_cast<char>(v);
  }
  return out;
}

TEST(Decompress, ReadsTheWorkedExampleOfTheFormat) {
  // The example of a compressed container with literals and copy tokens of several offsets.
  const std::string compressed =
      Bytes({0x01, 0x2F, 0xB0, 0x00, 0x23, 0x61, 0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x82,
             0x66, 0x00, 0x70, 0x61, 0x67, 0x68, 0x69, 0x6A, 0x01, 0x38, 0x08, 0x61, 0x6B,
             0x6C, 0x00, 0x30, 0x6D, 0x6E, 0x6F, 0x70, 0x06, 0x71, 0x02, 0x70, 0x04, 0x10,
             0x72, 0x73, 0x74, 0x75, 0x76, 0x10, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x3C});
  EXPECT_EQ(Decompress(compressed), "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa");
}

TEST(Decompress, RoundTripsTheWriterAcrossChunkSizesAndKinds) {
  std::string code;
  for (int i = 0; code.size() < 13000; ++i) {
    code += "Public Sub Step" + std::to_string(i) + "()\r\n    Total = Total + " +
            std::to_string(i * 7) + "\r\nEnd Sub\r\n";
  }
  std::string noise;
  for (int i = 0; i < 9000; ++i) {
    noise += static_cast<char>((i * 7919 + i / 13) % 251);
  }
  struct Row {
    const char* what;
    std::string data;
    bool raw;
  };
  const Row rows[] = {
      {"empty", "", false},
      {"short", "Attribute VB_Name = \"Module1\"\r\n", false},
      {"exactly one chunk", code.substr(0, 4096), false},
      {"one chunk and a byte", code.substr(0, 4097), false},
      {"past 10 KB", code, false},
      {"past 10 KB, full chunks raw", code, true},
      {"incompressible", noise, false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Decompress(testing::Compress(row.data, row.raw)), row.data) << row.what;
  }
}

TEST(Decompress, RefusesMalformedContainers) {
  const std::string good = testing::Compress("Sub Main()\r\nEnd Sub\r\nSub Main()\r\nEnd Sub\r\n");
  std::string wrongSignature = good;
  wrongSignature[2] = static_cast<char>((good[2] & 0x8F) | 0x20);
  std::string runsPast = good;
  runsPast.resize(runsPast.size() - 4);
  std::string rawTooShort = Bytes({0x01, 0x10, 0x30}) + std::string(17, 'a');
  struct Row {
    const char* what;
    std::string data;
  };
  const Row rows[] = {
      {"empty", ""},
      {"no signature byte", good.substr(1)},
      {"chunk header cut off", good.substr(0, 2)},
      {"chunk signature not 3", wrongSignature},
      {"chunk runs past its container", runsPast},
      {"raw chunk shorter than 4096 bytes", rawTooShort},
      {"copy token before any byte", Bytes({0x01, 0x02, 0xB0, 0x01, 0x00, 0x00})},
      {"copy token reaching before the chunk", Bytes({0x01, 0x03, 0xB0, 0x02, 'a', 0x00, 0x10})},
      {"copy token cut off", Bytes({0x01, 0x02, 0xB0, 0x02, 'a', 0x00})},
      {"chunk longer than 4096 bytes",
       Bytes({0x01, 0x05, 0xB0, 0xFE, 'a', 0xFF, 0x0F, 0xFF, 0x0F})},
  };
  for (const Row& row : rows) {
    EXPECT_THROW(Decompress(row.data), FormatError) << row.what;
  }
}

}  // namespace
}  // namespace tessaly::office
