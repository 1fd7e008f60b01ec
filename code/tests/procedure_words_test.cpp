#include "code/procedure_words.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::code {
namespace {

// Whether one of the words stands at `at`, checked the plain way.
bool ReferenceWordAt(std::string_view text, std::size_t at) {
  if (at > 0 && IsNameByte(text[at - 1])) {
    return false;
  }
  for (const std::string_view word : {"sub", "function", "property"}) {
    if (at + word.size() > text.size() ||
        (at + word.size() < text.size() && IsNameByte(text[at + word.size()]))) {
      continue;
    }
    bool same = true;
    for (std::size_t i = 0; i < word.size(); ++i) {
      const char c = text[at + i];
      same = same && (c == word[i] || c == word[i] - 'a' + 'A');
    }
    if (same) {
      return true;
    }
  }
  return false;
}

// Every word found from the start on, each with the LFs since the one before, and the same by
// the plain check at every byte.
struct Found {
  std::vector<std::size_t> offsets;
  std::vector<std::size_t> lfs;
  friend bool operator==(const Found&, const Found&) = default;
};

Found FindAll(std::string_view text, ScanInstructions use = ScanInstructions::Best) {
  Found found;
  std::size_t from = 0;
  for (ProcedureWord word = FindProcedureWord(text, 0, use); word.offset != std::string_view::npos;
       word = FindProcedureWord(text, from, use)) {
    found.offsets.push_back(word.offset);
    found.lfs.push_back(word.lfs);
    from = word.offset + 1;
  }
  return found;
}

Found ReferenceFindAll(std::string_view text) {
  Found found;
  std::size_t lfs = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (ReferenceWordAt(text, at)) {
      found.offsets.push_back(at);
      found.lfs.push_back(lfs);
      lfs = 0;
    }
    lfs += text[at] == '\n' ? 1 : 0;
  }
  return found;
}

TEST(ProcedureWords, FindsTheWholeWordsInAnyCaseOnly) {
  const std::string text =
      "Sub A()\r\nEND FUNCTION\nPublic Property Get X\rSubTotal GoSub Sub_ sub1 _sub\n"
      "Functions Properties caf\xC3\xA9sub sub\xC3\xA9 (sub) x.Function:Property";
  EXPECT_EQ(FindAll(text).offsets, (std::vector<std::size_t>{0, 13, 29, 111, 118, 127}));
  EXPECT_EQ(FindAll(text), ReferenceFindAll(text));
}

TEST(ProcedureWords, AgreeWithThePlainCheckAtEveryOffsetOfRandomTexts) {
  // Words and LFs at every offset within and across the blocks that are looked at together,
  // and at the very end of the text, each way the scan can go.
  const std::vector<std::string> pieces = {
      "sub", "SUB", "Function", "property", "fun", "prop", "s",    "b",    "y", "n",
      " ",   "_",   "\n",       "\r\n",     "\r",  "x",    "\xC3", "\xA9", "(", ":"};
  std::mt19937 random(11);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const auto count = random() % 80;
    for (std::size_t i = 0; i < count; ++i) {
      text += pieces[random() % pieces.size()];
    }
    const Found expected = ReferenceFindAll(text);
    for (const ScanInstructions use :
         {ScanInstructions::Best, ScanInstructions::Sse2, ScanInstructions::Bytes}) {
      ASSERT_EQ(FindAll(text, use), expected) << text << " with way " << static_cast<int>(use);
    }
  }
}

TEST(ProcedureWords, CountsTheLfsFromWhereTheSearchStarts) {
  const std::string text = std::string(40, '\n') + "x\n y\nSub";
  const ProcedureWord word = FindProcedureWord(text, 41);
  EXPECT_EQ(word.offset, 45U);
  EXPECT_EQ(word.lfs, 2U);
  EXPECT_EQ(FindProcedureWord(text, 46).offset, std::string_view::npos);
}

}  // namespace
}  // namespace tessaly::code
