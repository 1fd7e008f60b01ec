#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "host/memory/module_text.h"

namespace tessaly::host::files {

// Keeps the code of the modules a loader reads, one after the other, in a few large blocks of
// memory instead of one allocation each. A block asks the system for huge pages: filling tens of
// megabytes of fresh memory page by page costs more than reading the files. A block lives as long
// as any module whose code it holds.
class CodeStore {
 public:
  CodeStore() = default;
  CodeStore(const CodeStore&) = delete;
  CodeStore& operator=(const CodeStore&) = delete;

  // A copy of the code, held in the store.
  memory::ModuleText Keep(std::string_view code);

 private:
  class Block;

  std::shared_ptr<Block> block_;  // the block being filled
  std::size_t used_ = 0;          // its bytes in use
};

}  // namespace tessaly::host::files
