#include "search/text_store.h"

#include <algorithm>
#include <new>

namespace tessaly::search {

unsigned char* WriteVarint(unsigned char* out, std::uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<unsigned char>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<unsigned char>(value);
  return out;
}

std::uint64_t ReadVarint(const unsigned char*& in) {
  std::uint64_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const unsigned char byte = *in++;
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      return value;
    }
  }
}

TextStore::Ref TextStore::Keep(std::string_view text) {
  unsigned char length[kVarintRoom];
  const auto lengthSize = static_cast<std::size_t>(WriteVarint(length, text.size()) - length);
  unsigned char* at = nullptr;
  const Ref ref = Reserve(lengthSize + text.size(), at);
  std::copy(length, length + lengthSize, at);
  std::copy(text.begin(), text.end(), at + lengthSize);
  return ref;
}

std::string_view TextStore::At(Ref ref) const {
  const unsigned char* at = Address(ref);
  const auto size = static_cast<std::size_t>(ReadVarint(at));
  return {reinterpret_cast<const char*>(at), size};
}

TextStore::Ref TextStore::KeepBytes(const unsigned char* bytes, std::size_t size) {
  unsigned char* at = nullptr;
  const Ref ref = Reserve(size, at);
  std::copy(bytes, bytes + size, at);
  return ref;
}

const unsigned char* TextStore::BytesAt(Ref ref) const {
  return Address(ref);
}

void TextStore::Clear() {
  blocks_.clear();
  filling_ = 0;
  used_ = kBlockSize;
}

TextStore::Ref TextStore::Reserve(std::size_t size, unsigned char*& at) {
  // A reference holds the block's number above the offset in it: at most this many blocks.
  constexpr std::size_t kMostBlocks = std::size_t{1} << (32 - kOffsetBits);
  if (size > kBlockSize / 2) {
    if (blocks_.size() == kMostBlocks) {
      throw std::bad_alloc();
    }
    blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
    at = blocks_.back().get();
    return static_cast<Ref>((blocks_.size() - 1) << kOffsetBits);
  }
  if (kBlockSize - used_ < size) {
    if (blocks_.size() == kMostBlocks) {
      throw std::bad_alloc();
    }
    blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(kBlockSize));
    filling_ = blocks_.size() - 1;
    used_ = 0;
  }
  at = blocks_[filling_].get() + used_;
  const auto ref = static_cast<Ref>((filling_ << kOffsetBits) | used_);
  used_ += size;
  return ref;
}

const unsigned char* TextStore::Address(Ref ref) const {
  return blocks_[ref >> kOffsetBits].get() + (ref & (kBlockSize - 1));
}

unsigned char* WriteRange(unsigned char* out, const host::FindRange& range,
                          const host::FindRange& base) {
  const std::int64_t column = range.startLine == base.startLine ? base.startColumn : 0;
  out = WriteVarint(out, Zigzag(std::int64_t{range.startLine} - base.startLine));
  out = WriteVarint(out, Zigzag(range.startColumn - column));
  out = WriteVarint(out, Zigzag(std::int64_t{range.endLine} - range.startLine));
  return WriteVarint(out, Zigzag(std::int64_t{range.endColumn} - range.startColumn));
}

host::FindRange ReadRange(const unsigned char*& in, const host::FindRange& base) {
  const std::int64_t line = base.startLine + Unzigzag(ReadVarint(in));
  const std::int64_t column =
      (line == base.startLine ? base.startColumn : 0) + Unzigzag(ReadVarint(in));
  const std::int64_t endLine = line + Unzigzag(ReadVarint(in));
  const std::int64_t endColumn = column + Unzigzag(ReadVarint(in));
  return host::FindRange{static_cast<std::int32_t>(line), static_cast<std::int32_t>(column),
                         static_cast<std::int32_t>(endLine), static_cast<std::int32_t>(endColumn)};
}

}  // namespace tessaly::search
