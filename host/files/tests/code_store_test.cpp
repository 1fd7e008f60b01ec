#include "host/files/code_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaly::host::files {
namespace {

// A text of the given size that tells its modules apart.
std::string TextOf(std::size_t size, int seed) {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) {
    text[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed)) % 26);
  }
  return text;
}

TEST(CodeStore, KeepsEveryModuleIntactAcrossBlocksAndAfterTheStoreEnds) {
  // Sizes that fill blocks unevenly, one larger than a block, and an empty module.
  const std::vector<std::size_t> sizes = {10,      3 << 20, 5 << 20,  7 << 20, 1,
                                          4 << 20, 0,       40 << 20, 123,     6 << 20};
  std::vector<code::ModuleText> kept;
  {
    CodeStore store;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      std::string code = TextOf(sizes[i], static_cast<int>(i));
      code += "\r\nEnd Sub";
      kept.push_back(store.Keep(code));
    }
  }
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const code::ModuleText& text = kept[i];
    ASSERT_EQ(text.CountOfLines(), 2) << i;
    EXPECT_EQ(text.Line(1), TextOf(sizes[i], static_cast<int>(i))) << i;
    EXPECT_EQ(text.Line(2), "End Sub") << i;
  }
}

TEST(CodeStore, ModulesStayIntactWhenItTurnsToHugePagesAndAfterItIsTrimmed) {
  // Small pages for the first 3 MiB, then huge pages in the same block; trimmed between
  // modules, so that the pages given back are written again.
  const std::vector<std::size_t> sizes = {1 << 20, 3 << 20, 100, 5 << 20, 0, 20 << 20, 7};
  std::vector<code::ModuleText> kept;
  {
    CodeStore store(std::size_t{3} << 20);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      kept.push_back(store.Keep(TextOf(sizes[i], static_cast<int>(i))));
      store.Trim();
    }
  }
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const code::ModuleText& text = kept[i];
    ASSERT_EQ(text.CountOfLines(), sizes[i] == 0 ? 0 : 1) << i;
    if (sizes[i] > 0) {
      EXPECT_EQ(text.Line(1), TextOf(sizes[i], static_cast<int>(i))) << i;
    }
  }
}

TEST(CodeStore, AnEmptyModuleHasNoLines) {
  CodeStore store;
  EXPECT_EQ(store.Keep("").CountOfLines(), 0);
}

}  // namespace
}  // namespace tessaly::host::files
