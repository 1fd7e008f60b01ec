#include "code/run_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tessaly::code {
namespace {

// The first occurrence at or after `from`, one position at a time.
std::size_t FindByBytes(std::string_view text, std::string_view run, bool ignoreCase,
                        std::size_t from) {
  const auto fold = [&](char c) {
    return ignoreCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
  };
  for (std::size_t at = from; at + run.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < run.size() && fold(text[at + i]) == fold(run[i])) {
      ++i;
    }
    if (i == run.size()) {
      return at;
    }
  }
  return std::string_view::npos;
}

// Every occurrence, found one after the other, on random texts of a few letters (so that first
// and last bytes often stand right without the run between) at every length around the blocks
// of 16, 32 and 64 positions and over several of them, with each set of instructions.
TEST(RunFinder, FindsWhatTheBytewiseSearchFinds) {
  std::mt19937 random(11);
  const std::string letters = "abAB\r\n\xE9 ";
  const std::string runs[] = {
      "a", "ab", "Ab", "aba", "abBa", "a\xE9", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t size = random() % 300;
    for (std::size_t i = 0; i < size; ++i) {
      text += letters[random() % letters.size()];
    }
    for (const std::string& run : runs) {
      for (const bool ignoreCase : {false, true}) {
        for (const ScanInstructions use :
             {ScanInstructions::Best, ScanInstructions::Sse2, ScanInstructions::Bytes}) {
          const RunFinder finder(run, ignoreCase, use);
          std::size_t from = 0;
          while (true) {
            const std::size_t expected = FindByBytes(text, run, ignoreCase, from);
            ASSERT_EQ(finder.Find(text, from), expected)
                << "'" << run << "' in '" << text << "' from " << from;
            if (expected == std::string_view::npos) {
              break;
            }
            from = expected + 1;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaly::code
