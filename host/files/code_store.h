#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "code/module_text.h"

namespace tessaly::host::files {

class PageMemory;

// Keeps the code of the modules a loader reads, one after the other, in a few large blocks of
// memory instead of one allocation each. A block asks the system for huge pages: filling tens of
// megabytes of fresh memory page by page costs more than reading the files. A block lives as long
// as any module whose code it holds.
class CodeStore {
 public:
  // Without huge pages, for a store that is one of many filled at once: each would hold at least
  // a huge page of its own, most of it unused.
  explicit CodeStore(bool hugePages = true) : hugePages_(hugePages) {}
  CodeStore(const CodeStore&) = delete;
  CodeStore& operator=(const CodeStore&) = delete;

  // A copy of the code, held in the store.
  code::ModuleText Keep(std::string_view code);

  // Room for a module's code of at most `most` bytes, to be written there and then kept with
  // Commit, for code that is made as it is stored (decoded, say).
  char* Reserve(std::size_t most);
  // Keeps the first `size` bytes at the last Reserve (no more than it asked for) as a module's
  // code.
  code::ModuleText Commit(std::size_t size);

 private:
  bool hugePages_;
  std::shared_ptr<PageMemory> block_;  // the block being filled
  std::size_t used_ = 0;               // its bytes in use
  std::size_t reserved_ = 0;           // the bytes after them given to the last Reserve
};

}  // namespace tessaly::host::files
