#include "host/files/encoding.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace tessaly::host::files {
namespace {

TEST(TextDecoder, Windows1252IsTheDefaultWithItsOwnUpperHalf) {
  TextDecoder decoder;
  std::size_t replaced = 7;
  EXPECT_EQ(decoder.Decode("caf\xE9 \x80 \x93x\x94 \x9F \xFF", &replaced), "café € “x” Ÿ ÿ");
  EXPECT_EQ(replaced, 7U);
  // The five undefined bytes become the C1 controls, as on Windows.
  EXPECT_EQ(decoder.Decode("\x81\x8D"), "\xC2\x81\xC2\x8D");
}

TEST(TextDecoder, Windows1252BytesAtEveryOffsetOfLongAsciiRuns) {
  // ASCII is passed over by blocks of 64 bytes: an upper-half byte before, inside and after a
  // whole block, and two in a row.
  TextDecoder decoder;
  for (std::size_t before = 0; before < 140; ++before) {
    const std::string ascii(before, 'a');
    EXPECT_EQ(decoder.Decode(ascii + "\xE9" + std::string(70, 'b') + "\x80\xFF"),
              ascii + "é" + std::string(70, 'b') + "€ÿ")
        << before;
  }
}

TEST(TextDecoder, EastAsianCodePagesByTheirCommonNames) {
  const struct {
    const char* name;
    const char* bytes;
    const char* text;
  } cases[] = {
      {"Shift-JIS", "\x93\xFA\x96\x7B\x95\x5C = 1", "日本表 = 1"},  // 0x5C as a trail byte
      {"shift_jis", "\x93\xFA", "日"},
      {"CP932", "\x93\xFA", "日"},
      {"GBK", "\xD6\xD0\xCE\xC4", "中文"},
      {"Big5", "\xA4\xA4\xA4\xE5", "中文"},
      {"UTF-8", "\xE4\xB8\xAD", "中"},
  };
  for (const auto& c : cases) {
    TextDecoder decoder(c.name);
    EXPECT_EQ(decoder.Decode(c.bytes), c.text) << c.name;
  }
}

TEST(TextDecoder, CodePagesByTheirNumbersAndIsoNames) {
  const struct {
    const char* name;
    const char* bytes;
    const char* text;
  } cases[] = {
      {"1250", "\x8A\xB9", "Šą"},         {"CP1251", "\xC0\xFF", "Ая"},
      {"windows-1253", "\xC1\xF9", "Αω"}, {"936", "\xD6\xD0", "中"},
      {"ISO-8859-2", "\xA1\xB1", "Ąą"},   {"KOI8-R", "\xC1\xE1", "аА"},
  };
  for (const auto& c : cases) {
    TextDecoder decoder(c.name);
    EXPECT_EQ(decoder.Decode(c.bytes), c.text) << c.name;
    EXPECT_EQ(decoder.Name(), c.name);
  }
}

TEST(TextDecoder, UndefinedBytesBecomeReplacementCharactersAndAreCounted) {
  TextDecoder shiftJis("Shift-JIS");
  std::size_t replaced = 0;
  // A lead byte cut off at the end of the text, between two good characters.
  EXPECT_EQ(shiftJis.Decode("a\x93\xFA"
                            "b\x93",
                            &replaced),
            "a日b\xEF\xBF\xBD");
  EXPECT_EQ(replaced, 1U);
  // Each decoding adds its count to what the counter holds.
  TextDecoder utf8("utf8");
  EXPECT_EQ(utf8.Decode("x\xC3y", &replaced), "x\xEF\xBF\xBDy");
  EXPECT_EQ(replaced, 2U);
  std::string out(8, '\0');
  EXPECT_EQ(utf8.DecodeInto("\xFF", out.data(), &replaced), 3U);
  EXPECT_EQ(replaced, 3U);
}

TEST(TextDecoder, DecodingInPlaceNeedsAtMostThreeBytesForEveryByte) {
  // The widest cases: Windows-1252 bytes that become three-byte characters (the euro sign) and
  // UTF-8 bytes that are no text, each a U+FFFD.
  const std::string euros(1000, '\x80');
  const std::string broken(1000, '\xFF');
  for (const auto& [name, bytes, first] :
       {std::tuple{"Windows-1252", euros, std::string("€")},
        std::tuple{"UTF-8", broken, std::string("\xEF\xBF\xBD")}}) {
    TextDecoder decoder(name);
    std::vector<char> out(bytes.size() * TextDecoder::kMostBytesPerByte);
    std::size_t replaced = 0;
    ASSERT_EQ(decoder.DecodeInto(bytes, out.data(), &replaced), out.size()) << name;
    EXPECT_EQ(std::string(out.data(), 3), first) << name;
    EXPECT_EQ(replaced, std::string(name) == "UTF-8" ? bytes.size() : 0U) << name;
  }
}

TEST(TextDecoder, UnknownCodePageIsRefused) {
  EXPECT_THROW(TextDecoder("no-such-code-page"), std::invalid_argument);
}

}  // namespace
}  // namespace tessaly::host::files
