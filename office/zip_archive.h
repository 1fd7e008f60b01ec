#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly::office {

// A zip archive held in memory, read through its central directory (with the Zip64 records where
// the classic fields overflow). Members are stored or deflated; their names are read with `\`
// taken for `/`, as some writers store them. Every offset and size is checked against the
// archive's bytes before it is used, and a member is never given more memory than its
// compressed bytes can inflate to. Throws FormatError for what is damaged.
class ZipArchive {
 public:
  struct Member {
    std::string name;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeader = 0;
  };

  explicit ZipArchive(std::string_view bytes);

  // The member by its name: the exact name, else one that differs only in the case of ASCII
  // letters (package part names compare without case); null when there is none.
  const Member* Find(std::string_view name) const;

  // A member's bytes, refused with FormatError when it declares more than `most`, when it is
  // encrypted or compressed other than by deflate, or when its data is cut off or damaged.
  std::string Read(const Member& member, std::uint64_t most) const;

  const std::vector<Member>& Members() const { return members_; }

 private:
  void ReadDirectory(std::uint64_t at, std::uint64_t size, std::uint64_t count);

  std::string_view bytes_;
  std::vector<Member> members_;
  std::unordered_map<std::string, std::size_t> byName_;
  std::unordered_map<std::string, std::size_t> byFoldedName_;
};

}  // namespace tessaly::office
