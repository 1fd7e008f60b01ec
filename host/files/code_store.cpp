#include "host/files/code_store.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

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

// Memory from the system, given back when the block ends. Pages are only made resident when
// first written.
class CodeStore::Block {
 public:
  explicit Block(std::size_t size) : data_(Allocate(size)), size_(size) {}
  ~Block() { Free(data_, size_); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  char* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  static char* Allocate(std::size_t size) {
#ifdef _WIN32
    void* const memory = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) {
      throw std::bad_alloc();
    }
#else
    void* const memory =
        ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      throw std::bad_alloc();
    }
    // Only a hint: without huge pages the block works the same, page by page.
    ::madvise(memory, size, MADV_HUGEPAGE);
#endif
    return static_cast<char*>(memory);
  }
  static void Free(char* data, std::size_t size) {
#ifdef _WIN32
    static_cast<void>(size);
    ::VirtualFree(data, 0, MEM_RELEASE);
#else
    ::munmap(data, size);
#endif
  }

  char* data_;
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
