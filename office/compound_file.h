#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly::office {

// A compound file (MS-CFB) held in memory: its storages and streams. Every sector number is
// checked against the file's size before it is read, a chain is followed no further than the
// size its entry declares and refused when it comes back to a sector it passed, and the
// directory's trees are walked without recursion, refused when they reach an entry twice.
// Throws FormatError for what is damaged.
class CompoundFile {
 public:
  using EntryId = std::uint32_t;

  explicit CompoundFile(std::string_view bytes);

  static constexpr EntryId kRoot = 0;

  // A child of a storage by name (UTF-8): the exact name, else one that differs only in the case
  // of ASCII letters, as compound files compare names without case; none when it is absent.
  std::optional<EntryId> Child(EntryId storage, std::string_view name);
  bool IsStorage(EntryId entry) const;
  std::uint64_t SizeOf(EntryId entry) const { return entries_[entry].size; }

  // A stream's bytes; at most `most` of its first bytes when given.
  std::string Read(EntryId stream, std::uint64_t most = UINT64_MAX);

 private:
  struct Entry {
    std::string name;  // UTF-8
    std::uint8_t type = 0;
    EntryId left = 0;
    EntryId right = 0;
    EntryId child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };
  struct Children {
    std::unordered_map<std::string, EntryId> byName;
    std::unordered_map<std::string, EntryId> byFoldedName;
  };

  std::vector<std::uint32_t> ReadFat();
  std::vector<std::uint32_t> Chain(const std::vector<std::uint32_t>& fat, std::uint32_t start,
                                   std::uint64_t sectorCount, std::uint64_t most, const char* what);
  void ReadDirectory(std::uint32_t start);
  void ReadMiniStream();
  const Children& ChildrenOf(EntryId storage);
  std::string_view Sector(std::uint32_t sector) const;

  std::string_view bytes_;
  std::uint32_t sectorSize_ = 512;
  std::uint64_t sectorCount_ = 0;  // the sectors the file holds after its header
  std::uint32_t miniCutoff_ = 4096;
  std::uint32_t firstMiniFat_ = 0;
  std::uint32_t miniFatSectors_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<std::uint32_t> miniStreamSectors_;  // the root's stream, read on first need
  bool miniStreamRead_ = false;
  std::vector<Entry> entries_;
  std::unordered_map<EntryId, Children> children_;
  std::vector<std::uint32_t> seen_;  // the pass in which each sector was last met
  std::uint32_t pass_ = 0;
};

}  // namespace tessaly::office
