#include "host/files/code_store.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/files/file_system.h"

namespace tessaly::host::files {

namespace {

// The size of a huge page on x86-64 and of most blocks: a multiple of it, so that the system can
// back a block with huge pages throughout.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kBlockSize = 8 * kHugePage;

std::size_t RoundUpToHugePages(std::size_t size) {
  return (size + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

code::ModuleText CodeStore::Keep(std::string_view code) {
  char* const copy = Reserve(code.size());
  if (!code.empty()) {
    std::memcpy(copy, code.data(), code.size());
  }
  return Commit(code.size());
}

char* CodeStore::Reserve(std::size_t most) {
  const bool huge = kept_ >= smallPageBytes_;
  if (!block_ || block_->Size() - used_ < most) {
    // A module larger than a block gets a block of its own size. The rest of the last block is
    // left unused; the pages it never wrote were never made resident.
    block_ = std::make_shared<PageMemory>(std::max(kBlockSize, RoundUpToHugePages(most)), huge);
    used_ = 0;
    hugePages_ = huge;
  } else if (huge && !hugePages_) {
    block_->UseHugePagesFrom(used_);
    hugePages_ = true;
  }
  reserved_ = most;
  return block_->Data() + used_;
}

code::ModuleText CodeStore::Commit(std::size_t size) {
  if (size > reserved_) {
    throw std::logic_error("more code committed than reserved");
  }
  const std::string_view code(block_->Data() + used_, size);
  used_ += size;
  kept_ += size;
  reserved_ = 0;
  return code::ModuleText(block_, code);
}

void CodeStore::Trim() {
  if (block_) {
    block_->ReleaseFrom(used_);
  }
}

}  // namespace tessaly::host::files
