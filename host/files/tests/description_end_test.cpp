#include "host/files/description_end.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/project_file.h"

namespace tessaly::host::files {
namespace {

using code::ScanInstructions;

constexpr ScanInstructions kEveryWay[] = {ScanInstructions::Best, ScanInstructions::Sse2,
                                          ScanInstructions::Bytes};

// Every word found from offset 1 on, each with the line breaks since the search before, and the
// same by the plain check at every byte.
struct Found {
  std::vector<std::size_t> offsets;
  std::vector<std::size_t> lineBreaks;
  friend bool operator==(const Found&, const Found&) = default;
};

Found FindAll(std::string_view text, ScanInstructions use) {
  Found found;
  for (DescriptionWord word = FindDescriptionWord(text, 1, use);
       word.offset != std::string_view::npos;
       word = FindDescriptionWord(text, word.offset + 1, use)) {
    found.offsets.push_back(word.offset);
    found.lineBreaks.push_back(word.lineBreaks);
  }
  return found;
}

Found ReferenceFindAll(std::string_view text) {
  Found found;
  std::size_t lineBreaks = 0;
  for (std::size_t at = 1; at < text.size(); ++at) {
    const std::string_view three = text.substr(at, 3);
    std::string lower;
    for (const char c : three) {
      lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    if (static_cast<unsigned char>(text[at - 1]) <= 0x20 &&
        (lower == "beg" || lower == "end" || lower == "att")) {
      found.offsets.push_back(at);
      found.lineBreaks.push_back(lineBreaks);
      lineBreaks = 0;
    }
    const bool crLf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    lineBreaks += (text[at] == '\n' || (text[at] == '\r' && !crLf)) ? 1 : 0;
  }
  return found;
}

TEST(DescriptionWords, AgreeWithThePlainCheckAtEveryOffsetOfRandomTexts) {
  // Words and line breaks at every offset within and across the blocks that are looked at
  // together, and at the very end of the text, each way the scan can go.
  const std::vector<std::string> pieces = {"Begin", "END",  "Attribute", "beg", "en", "At", "e",
                                           "b",     "d",    "g",         " ",   "\t", "\n", "\r\n",
                                           "\r",    "\x01", "\xC5",      "x",   "=",  "'"};
  std::mt19937 random(7);
  for (int round = 0; round < 4000; ++round) {
    std::string text = "\n";
    const auto count = random() % 90;
    for (std::size_t i = 0; i < count; ++i) {
      text += pieces[random() % pieces.size()];
    }
    const Found expected = ReferenceFindAll(text);
    for (const ScanInstructions use : kEveryWay) {
      ASSERT_EQ(FindAll(text, use), expected) << text << " with way " << static_cast<int>(use);
    }
  }
}

// Where the description that starts after the first line ends, read both ways, or nothing when
// it has no End; both ways must agree.
std::optional<DescriptionEnd> EndOf(const std::string& text) {
  const std::size_t top = text.find('\n') + 1;
  std::optional<DescriptionEnd> fast;
  std::optional<DescriptionEnd> plain;
  try {
    fast = FindDescriptionEnd(text, top, 2);
  } catch (const FormatError& e) {
    EXPECT_EQ(e.Line(), 2);
  }
  try {
    plain = FindDescriptionEndLineByLine(text, top, 2);
  } catch (const FormatError& e) {
    EXPECT_EQ(e.Line(), 2);
  }
  EXPECT_EQ(fast.has_value(), plain.has_value()) << text;
  if (fast && plain) {
    EXPECT_EQ(fast->next, plain->next) << text;
    EXPECT_EQ(fast->lineBreaks, plain->lineBreaks) << text;
  }
  return fast;
}

TEST(DescriptionEnd, EndsAfterTheEndOfItsTopBegin) {
  const std::string attributes = "Attribute VB_Name = \"F\"\r\n";
  const struct {
    std::string description;
    std::optional<std::size_t> lineBreaks;  // none: no End
  } cases[] = {
      {"Begin VB.Form F\r\n   Caption = \"End\"\r\n   Tag = \"Send Legend\"\r\nEnd\r\n", 4},
      // Nested controls and property blocks, in any letter case and indentation.
      {"Begin VB.Form F\r\n\tbegin VB.Label L\r\n\t\tCaption = \"x\" 'End\r\n\tEND   ' label\r\n"
       "   BEGINPROPERTY Font {0BE35203}\r\n      Name = \"Arial\"\r\n   endproperty\r\nEnd\r\n",
       8},
      // Lines whose first word only begins as a keyword does, or has more after it.
      {"Begin VB.Form F\r\n   Endless = 1\r\n   End x\r\n   Begins = 2\r\n   Attributes = 3\r\n"
       "   EndProperty: x\r\nEnd\r\n",
       7},
      // A keyword after the first word, or after a control character, is none.
      {"Begin VB.Form F\r\n   Caption = End\r\n   Tag = x Begin\r\n"
       "\013End\r\n\fBegin x\r\nEnd\r\n",
       6},
      {"Begin VB.Form F\r\n   Begin VB.Label Begin\r\n   End\r\nEnd'\r\nEnd\r\n", 5},
      // Bare CR and LF line breaks.
      {"Begin VB.Form F\rBegin VB.Label L\nEnd\rEnd\r", 4},
      {"Begin VB.Form F\n\n\r\r\n\rEnd\n", 6},
      // Cut short, or an Attribute line where its End should be.
      {"Begin VB.Form F\r\n   Begin VB.Label L\r\n   End\r\n", std::nullopt},
      {"Begin VB.Form F\r\n   Caption = \"x", std::nullopt},
      {"Begin", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string text = "VERSION 5.00\n" + c.description + attributes;
    const std::optional<DescriptionEnd> end = EndOf(text);
    ASSERT_EQ(end.has_value(), c.lineBreaks.has_value()) << c.description;
    if (end) {
      EXPECT_EQ(end->lineBreaks, *c.lineBreaks) << c.description;
      EXPECT_EQ(text.substr(end->next), attributes) << c.description;
    }
  }
  // An End on the text's last line, without a line break.
  const std::string text = "VERSION 5.00\nBegin VB.Form F\r\nEnd  ' form";
  EXPECT_EQ(EndOf(text)->next, text.size());
  EXPECT_EQ(EndOf(text)->lineBreaks, 1U);
}

TEST(DescriptionEnd, AgreesWithTheLineByLineReadingOfRandomDescriptions) {
  // Keyword lines among property lines, each piece at any offset of the blocks that are looked
  // at together, with odd blanks, letter cases and line breaks.
  const std::vector<std::string> lines = {"Begin VB.Label L",
                                          "BEGIN VB.Frame F",
                                          "End",
                                          "end ' x",
                                          "End x",
                                          "EndProperty",
                                          "BeginProperty Font",
                                          "Attribute VB_Name = \"F\"",
                                          "Endless = 1",
                                          "Caption = \"End\"",
                                          "BackColor = &H8000000F&",
                                          "Enabled = 0 'False",
                                          "",
                                          "Tag = \" Begin\"",
                                          "\001End"};
  const std::vector<std::string> indents = {"", " ", "   ", "\t", " \t "};
  const std::vector<std::string> breaks = {"\r\n", "\n", "\r"};
  std::mt19937 random(3);
  for (int round = 0; round < 3000; ++round) {
    std::string text = "VERSION 5.00\r\nBegin VB.Form F\r\n";
    const auto count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) {
      text += indents[random() % indents.size()] + lines[random() % lines.size()] +
              breaks[random() % breaks.size()];
    }
    if (random() % 4 != 0) {
      text += "End\r\n";
    }
    SCOPED_TRACE(text);
    EndOf(text);
  }
}

}  // namespace
}  // namespace tessaly::host::files
