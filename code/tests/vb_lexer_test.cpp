#include "code/vb_lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::code {
namespace {

// The parts of a line written as one letter a byte: c code, ' comment, s string.
std::string PartsOf(std::string_view line, bool inComment = false) {
  const LineParts parts = ReadLineParts(line, inComment);
  std::string letters;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const CodePart part = parts.At(i);
    letters += part == CodePart::Code ? 'c' : part == CodePart::Comment ? '\'' : 's';
  }
  return letters;
}

TEST(VbLexer, CutsALineIntoCodeStringsAndComments) {
  const struct {
    const char* line;
    const char* parts;
  } cases[] = {
      {"x = 1", "ccccc"},
      {"s = \"a'b\" ' c", "ccccsssssc'''"},
      {"s = \"say \"\"hi\"\"\"", "ccccssssssssssss"},
      {"Rem note", "''''''''"},
      {"  rem", "cc'''"},
      {"Remove x", "cccccccc"},
      {"x = 1: Rem y", "ccccccc'''''"},
      {"x = Rem", "ccccccc"},  // Rem is a comment only where a statement starts
      {"s = \"open", "ccccsssss"},
      {"'", "'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PartsOf(c.line), c.parts) << c.line;
  }
}

TEST(VbLexer, ACommentEndingInAContinuationGoesOnToTheNextLine) {
  EXPECT_TRUE(ReadLineParts("x = 1 ' first _", false).commentContinues);
  EXPECT_TRUE(ReadLineParts("Rem a _  ", false).commentContinues);
  EXPECT_FALSE(ReadLineParts("x = 1 ' first_", false).commentContinues);
  EXPECT_FALSE(ReadLineParts("x = a + _", false).commentContinues);  // code goes on, no comment
  EXPECT_FALSE(ReadLineParts("s = \"' _", false).commentContinues);  // inside a string
  EXPECT_EQ(PartsOf("x = \"a\"", true), "'''''''");

  const ModuleText text(std::string("' one _\r\nstill \"comment\"\r\nx = \"s\" ' c\r\ny"));
  ModuleLexer lexer(text);
  EXPECT_EQ(lexer.PartAt(2, 8), CodePart::Comment);
  EXPECT_EQ(lexer.PartAt(3, 1), CodePart::Code);
  EXPECT_EQ(lexer.PartAt(3, 6), CodePart::String);
  EXPECT_EQ(lexer.PartAt(3, 11), CodePart::Comment);
  EXPECT_EQ(lexer.PartAt(1, 3), CodePart::Comment);  // back to an earlier line
  EXPECT_EQ(lexer.PartAt(4, 1), CodePart::Code);
}

TEST(VbLexer, ColumnsCountCharacters) {
  const ModuleText text(std::string("s = \"Zo\xC3\xAB\" ' x"));
  ModuleLexer lexer(text);
  EXPECT_EQ(lexer.PartAt(1, 9), CodePart::String);  // the closing quote
  EXPECT_EQ(lexer.PartAt(1, 11), CodePart::Comment);
}

}  // namespace
}  // namespace tessaly::code
