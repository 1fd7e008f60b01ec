#include "office/compound_file.h"

#include <algorithm>

#include "office/ascii.h"
#include "office/bytes.h"
#include "office/format_error.h"
#include "office/utf16.h"

namespace tessaly::office {

namespace {

constexpr std::size_t kHeaderSize = 512;
constexpr std::size_t kEntrySize = 128;
constexpr std::size_t kHeaderFatEntries = 109;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::uint8_t kStorage = 1;
constexpr std::uint8_t kStream = 2;
constexpr std::uint8_t kRootStorage = 5;

std::uint64_t SectorsFor(std::uint64_t bytes, std::uint32_t sectorSize) {
  return bytes / sectorSize + (bytes % sectorSize != 0 ? 1 : 0);
}

}  // namespace

CompoundFile::CompoundFile(std::string_view bytes) : bytes_(bytes) {
  if (bytes.size() < kHeaderSize) {
    throw FormatError("it is shorter than its header");
  }
  const std::uint16_t sectorShift = ReadU16(bytes, 0x1E);
  if (sectorShift != 9 && sectorShift != 12) {
    throw FormatError("its sectors are of 2^" + std::to_string(sectorShift) +
                      " bytes, neither 512 nor 4096");
  }
  if (ReadU16(bytes, 0x20) != 6) {
    throw FormatError("its mini sectors are not of 64 bytes");
  }
  sectorSize_ = std::uint32_t{1} << sectorShift;
  if (bytes.size() < sectorSize_) {
    throw FormatError("it is shorter than its header");
  }
  sectorCount_ = SectorsFor(bytes.size() - sectorSize_, sectorSize_);
  miniCutoff_ = ReadU32(bytes, 0x38);
  firstMiniFat_ = ReadU32(bytes, 0x3C);
  miniFatSectors_ = ReadU32(bytes, 0x40);
  seen_.assign(static_cast<std::size_t>(sectorCount_), 0);
  fat_ = ReadFat();
  ReadDirectory(ReadU32(bytes, 0x30));
}

std::string_view CompoundFile::Sector(std::uint32_t sector) const {
  const std::uint64_t at = (std::uint64_t{sector} + 1) * sectorSize_;
  return bytes_.substr(static_cast<std::size_t>(at), sectorSize_);
}

std::vector<std::uint32_t> CompoundFile::ReadFat() {
  const std::uint32_t fatSectors = ReadU32(bytes_, 0x2C);
  if (fatSectors > sectorCount_) {
    throw FormatError("it declares " + std::to_string(fatSectors) +
                      " sectors of its allocation table, more than the file holds");
  }
  // Where the table's sectors are: the header's first 109, then the chain of DIFAT sectors,
  // each ending with the number of the next.
  std::vector<std::uint32_t> where;
  for (std::size_t i = 0; i < kHeaderFatEntries && where.size() < fatSectors; ++i) {
    where.push_back(ReadU32(bytes_, 0x4C + 4 * i));
  }
  std::uint32_t difat = ReadU32(bytes_, 0x44);
  ++pass_;
  while (where.size() < fatSectors) {
    if (difat >= sectorCount_ || seen_[difat] == pass_) {
      throw FormatError("the chain of its allocation table's sectors is broken at sector " +
                        std::to_string(difat));
    }
    seen_[difat] = pass_;
    const std::string_view sector = Sector(difat);
    const std::size_t perSector = sector.size() / 4 - 1;
    for (std::size_t i = 0; i < perSector && where.size() < fatSectors; ++i) {
      where.push_back(ReadU32(sector, 4 * i));
    }
    difat = ReadU32(sector, 4 * perSector);
  }
  std::vector<std::uint32_t> fat;
  fat.reserve(std::size_t{fatSectors} * (sectorSize_ / 4));
  for (const std::uint32_t sector : where) {
    if (sector >= sectorCount_) {
      throw FormatError("its allocation table names sector " + std::to_string(sector) +
                        ", which the file does not hold");
    }
    const std::string_view bytes = Sector(sector);
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      fat.push_back(ReadU32(bytes, at));
    }
  }
  return fat;
}

std::vector<std::uint32_t> CompoundFile::Chain(const std::vector<std::uint32_t>& fat,
                                               std::uint32_t start, std::uint64_t sectorCount,
                                               std::uint64_t most, const char* what) {
  std::vector<std::uint32_t> chain;
  ++pass_;
  for (std::uint32_t sector = start; chain.size() < most;) {
    if (sector == kEndOfChain && most == UINT64_MAX) {
      break;
    }
    if (sector == kEndOfChain) {
      throw FormatError(std::string(what) + " is cut off: its chain ends before its size");
    }
    if (sector >= sectorCount || sector >= fat.size()) {
      throw FormatError(std::string(what) + " names sector " + std::to_string(sector) +
                        ", which is not there");
    }
    if (seen_[sector] == pass_) {
      throw FormatError(std::string(what) + " comes back to sector " + std::to_string(sector));
    }
    seen_[sector] = pass_;
    chain.push_back(sector);
    sector = fat[sector];
  }
  return chain;
}

void CompoundFile::ReadDirectory(std::uint32_t start) {
  const std::vector<std::uint32_t> sectors =
      Chain(fat_, start, sectorCount_, UINT64_MAX, "its directory");
  const bool version3 = sectorSize_ == 512;
  for (const std::uint32_t sector : sectors) {
    const std::string_view bytes = Sector(sector);
    for (std::size_t at = 0; at + kEntrySize <= bytes.size(); at += kEntrySize) {
      Entry entry;
      const std::size_t nameSize = std::min<std::size_t>(ReadU16(bytes, at + 0x40), 64);
      entry.name = Utf16LeToUtf8(bytes.substr(at, nameSize >= 2 ? nameSize - 2 : 0));
      entry.type = static_cast<std::uint8_t>(bytes[at + 0x42]);
      entry.left = ReadU32(bytes, at + 0x44);
      entry.right = ReadU32(bytes, at + 0x48);
      entry.child = ReadU32(bytes, at + 0x4C);
      entry.start = ReadU32(bytes, at + 0x74);
      // Version 3 files may leave anything in the size's upper half.
      entry.size = version3 ? ReadU32(bytes, at + 0x78) : ReadU64(bytes, at + 0x78);
      entries_.push_back(std::move(entry));
    }
  }
  if (entries_.empty() || entries_[kRoot].type != kRootStorage) {
    throw FormatError("its directory does not begin with the root storage");
  }
}

void CompoundFile::ReadMiniStream() {
  if (miniStreamRead_) {
    return;
  }
  const Entry& root = entries_[kRoot];
  if (root.size > bytes_.size()) {
    throw FormatError("its mini stream declares " + std::to_string(root.size) +
                      " bytes, more than the file holds");
  }
  miniStreamSectors_ =
      Chain(fat_, root.start, sectorCount_, SectorsFor(root.size, sectorSize_), "its mini stream");
  std::vector<std::uint32_t> miniFat;
  for (const std::uint32_t sector :
       Chain(fat_, firstMiniFat_, sectorCount_,
             std::min<std::uint64_t>(miniFatSectors_, sectorCount_), "its mini allocation table")) {
    const std::string_view bytes = Sector(sector);
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      miniFat.push_back(ReadU32(bytes, at));
    }
  }
  miniFat_ = std::move(miniFat);
  seen_.resize(std::max<std::size_t>(
      seen_.size(), static_cast<std::size_t>(SectorsFor(root.size, kMiniSectorSize))));
  miniStreamRead_ = true;
}

bool CompoundFile::IsStorage(EntryId entry) const {
  return entries_[entry].type == kStorage || entries_[entry].type == kRootStorage;
}

const CompoundFile::Children& CompoundFile::ChildrenOf(EntryId storage) {
  const auto known = children_.find(storage);
  if (known != children_.end()) {
    return known->second;
  }
  Children children;
  std::vector<bool> met(entries_.size());
  std::vector<EntryId> pending = {entries_[storage].child};
  while (!pending.empty()) {
    const EntryId id = pending.back();
    pending.pop_back();
    if (id == kNoEntry) {
      continue;
    }
    if (id >= entries_.size()) {
      throw FormatError("its directory names entry " + std::to_string(id) +
                        ", which it does not have");
    }
    if (met[id]) {
      throw FormatError("its directory comes back to entry " + std::to_string(id));
    }
    met[id] = true;
    const Entry& entry = entries_[id];
    if (entry.type != kStorage && entry.type != kStream) {
      continue;
    }
    children.byName.emplace(entry.name, id);
    children.byFoldedName.emplace(AsciiLowered(entry.name), id);
    pending.push_back(entry.right);
    pending.push_back(entry.left);
  }
  return children_.emplace(storage, std::move(children)).first->second;
}

std::optional<CompoundFile::EntryId> CompoundFile::Child(EntryId storage, std::string_view name) {
  const Children& children = ChildrenOf(storage);
  auto found = children.byName.find(std::string(name));
  if (found == children.byName.end()) {
    found = children.byFoldedName.find(AsciiLowered(name));
    if (found == children.byFoldedName.end()) {
      return std::nullopt;
    }
  }
  return found->second;
}

std::string CompoundFile::Read(EntryId stream, std::uint64_t most) {
  const Entry& entry = entries_[stream];
  const std::string what = "stream '" + entry.name + "'";
  if (entry.type != kStream) {
    throw FormatError(what + " is a storage");
  }
  if (entry.size > bytes_.size()) {
    throw FormatError(what + " declares " + std::to_string(entry.size) +
                      " bytes, more than the file holds");
  }
  const std::uint64_t size = std::min(entry.size, most);
  std::string out;
  if (size == 0) {
    return out;
  }
  out.reserve(static_cast<std::size_t>(size));
  const auto take = [&](std::string_view piece) {
    out.append(piece.substr(0, static_cast<std::size_t>(size - out.size())));
  };
  if (entry.size < miniCutoff_) {
    ReadMiniStream();
    const std::uint64_t miniSectors = SectorsFor(entries_[kRoot].size, kMiniSectorSize);
    for (const std::uint32_t mini : Chain(miniFat_, entry.start, miniSectors,
                                          SectorsFor(size, kMiniSectorSize), what.c_str())) {
      const std::uint64_t at = std::uint64_t{mini} * kMiniSectorSize;
      const std::string_view sector =
          Sector(miniStreamSectors_[static_cast<std::size_t>(at / sectorSize_)]);
      const std::size_t within = static_cast<std::size_t>(at % sectorSize_);
      if (within + kMiniSectorSize > sector.size()) {
        throw FormatError(what + " runs past the end of the file");
      }
      take(sector.substr(within, kMiniSectorSize));
    }
  } else {
    for (const std::uint32_t sector :
         Chain(fat_, entry.start, sectorCount_, SectorsFor(size, sectorSize_), what.c_str())) {
      take(Sector(sector));
    }
  }
  if (out.size() != size) {
    throw FormatError(what + " runs past the end of the file");
  }
  return out;
}

}  // namespace tessaly::office
