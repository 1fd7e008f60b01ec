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
  // The first `smallPageBytes` of code go to small pages, the rest to huge pages: for a store
  // that is one of many filled at once, which may hold a few modules only, while a huge page is
  // zeroed whole when first written.
  explicit CodeStore(std::size_t smallPageBytes = 0) : smallPageBytes_(smallPageBytes) {}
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

  // Gives the pages of the block being filled that no code stands in back to the system, for a
  // store that is done for now: of a huge page, most may be unused. The store can still be
  // filled; the pages given back are made resident again as it is.
  void Trim();

 private:
  std::size_t smallPageBytes_;
  std::size_t kept_ = 0;               // the bytes of code kept so far, in all blocks
  bool hugePages_ = false;             // whether huge pages were asked for the block being filled
  std::shared_ptr<PageMemory> block_;  // the block being filled
  std::size_t used_ = 0;               // its bytes in use
  std::size_t reserved_ = 0;           // the bytes after them given to the last Reserve
};

}  // namespace tessaly::host::files
