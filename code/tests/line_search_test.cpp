#include "code/line_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "code/characters.h"

namespace tessaly::code {
namespace {

// The leftmost match of a literal target in a line, character by character: what the search of
// the IDE's Find means, without any of the search's shortcuts.
std::optional<LineMatch> FindByCharacters(std::string_view line, std::string_view target,
                                          std::size_t from, std::size_t limit,
                                          FindOptions options) {
  std::vector<char32_t> codes;
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < line.size();) {
    const DecodedChar c = DecodeChar(line, i);
    codes.push_back(c.code);
    offsets.push_back(i);
    i = c.next;
  }
  offsets.push_back(line.size());
  std::vector<char32_t> wanted;
  for (std::size_t i = 0; i < target.size();) {
    const DecodedChar c = DecodeChar(target, i);
    wanted.push_back(options.matchCase ? c.code : FoldCase(c.code));
    i = c.next;
  }
  const std::size_t n = wanted.size();
  for (std::size_t q = 0; q + n <= codes.size(); ++q) {
    if (offsets[q] < from || offsets[q + n] > limit) {
      continue;
    }
    bool same = true;
    for (std::size_t k = 0; k < n && same; ++k) {
      same = (options.matchCase ? codes[q + k] : FoldCase(codes[q + k])) == wanted[k];
    }
    if (!same) {
      continue;
    }
    if (options.wholeWord && ((q > 0 && IsWordCharacter(codes[q - 1])) ||
                              (q + n < codes.size() && IsWordCharacter(codes[q + n])))) {
      continue;
    }
    return LineMatch{offsets[q], offsets[q + n]};
  }
  return std::nullopt;
}

// Literal targets are found by their bytes where that is sure to give what a search of the
// line's characters gives: random lines of ASCII and other characters (letters and not, malformed
// bytes too) around the target, from and to random places, with every option.
TEST(LineSearch, ALiteralTargetIsFoundAsItsCharactersWouldBe) {
  const char* const pieces[] = {
      "total", "Total", "TOTAL",        "sub",  "_",    "1", " ",   ".",  "(", "é",
      "É",     "値",    "\xE3\x80\x80", "\xC3", "\x80", "x", "tot", "al", "ü"};
  const char* const targets[] = {"total", "Total", "t", "al", "x.", "_1", "a l", "(T"};
  std::mt19937 random(11);
  for (int round = 0; round < 4000; ++round) {
    std::string line;
    const int count = static_cast<int>(random() % 9);
    for (int k = 0; k < count; ++k) {
      line += pieces[random() % std::size(pieces)];
    }
    const std::size_t from = random() % (line.size() + 1);
    const std::size_t limit = from + random() % (line.size() - from + 1);
    for (const char* target : targets) {
      for (const bool wholeWord : {false, true}) {
        for (const bool matchCase : {false, true}) {
          const FindOptions options{wholeWord, matchCase, false};
          const auto found = LineSearcher(target, options).Search(line, from, limit);
          const auto expected = FindByCharacters(line, target, from, limit, options);
          ASSERT_EQ(found.has_value(), expected.has_value())
              << target << " in '" << line << "' " << from << ".." << limit << " whole word "
              << wholeWord << " match case " << matchCase;
          if (found) {
            EXPECT_EQ(found->begin, expected->begin) << target << " in '" << line << "'";
            EXPECT_EQ(found->end, expected->end) << target << " in '" << line << "'";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaly::code
