#include "host/files/code_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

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

// Memory mapped from the system, given back when the block ends. Pages are only made resident
// when first written.
class CodeStore::Block {
 public:
  explicit Block(std::size_t size) : size_(size) {
    void* const memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      throw std::bad_alloc();
    }
    data_ = static_cast<char*>(memory);
    // Only a hint: without huge pages the block works the same, page by page.
    ::madvise(memory, size, MADV_HUGEPAGE);
  }
  ~Block() { ::munmap(data_, size_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_;
};

code::ModuleText CodeStore::Keep(std::string_view code) {
  char* const copy = Reserve(code.size());
  if (!code.empty()) {
    std::memcpy(copy, code.data(), code.size());
  }
  return Commit(code.size());
}

char* CodeStore::Reserve(std::size_t most) {
  if (!block_ || block_->Size() - used_ < most) {
    // A module larger than a block gets a block of its own size. The rest of the last block is
    // left unused; the pages it never wrote were never made resident.
    block_ = std::make_shared<Block>(std::max(kBlockSize, RoundUpToHugePages(most)));
    used_ = 0;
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
  reserved_ = 0;
  return code::ModuleText(block_, code);
}

}  // namespace tessaly::host::files
