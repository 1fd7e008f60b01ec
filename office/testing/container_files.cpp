#include "office/testing/container_files.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "office/bytes.h"
#include "office/utf16.h"

namespace tessaly::office::testing {

namespace {

std::string Deflate(std::string_view data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("the deflater cannot start");
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw std::runtime_error("the deflater cannot finish");
  }
  return out;
}

}  // namespace

std::string WriteZip(const std::vector<ContainerEntry>& entries) {
  std::string zip;
  std::string directory;
  for (const auto& [name, bytes] : entries) {
    const std::string deflated = Deflate(bytes);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    const auto offset = static_cast<std::uint32_t>(zip.size());
    // The fields a local header and a directory entry share, from the version needed on.
    std::string common;
    AppendU16(common, 20);  // version needed: deflate
    AppendU16(common, 0);   // flags
    AppendU16(common, 8);   // deflated
    AppendU32(common, 0);   // time and date
    AppendU32(common, crc);
    AppendU32(common, static_cast<std::uint32_t>(deflated.size()));
    AppendU32(common, static_cast<std::uint32_t>(bytes.size()));
    AppendU16(common, static_cast<std::uint16_t>(name.size()));
    AppendU16(common, 0);  // extra field
    AppendU32(zip, 0x04034B50);
    zip += common + name + deflated;
    AppendU32(directory, 0x02014B50);
    AppendU16(directory, 20);  // made by
    directory += common;
    AppendU16(directory, 0);  // comment
    AppendU16(directory, 0);  // disk
    AppendU16(directory, 0);  // internal attributes
    AppendU32(directory, 0);  // external attributes
    AppendU32(directory, offset);
    directory += name;
  }
  const auto directoryAt = static_cast<std::uint32_t>(zip.size());
  zip += directory;
  AppendU32(zip, 0x06054B50);
  AppendU32(zip, 0);  // disks
  AppendU16(zip, static_cast<std::uint16_t>(entries.size()));
  AppendU16(zip, static_cast<std::uint16_t>(entries.size()));
  AppendU32(zip, static_cast<std::uint32_t>(directory.size()));
  AppendU32(zip, directoryAt);
  AppendU16(zip, 0);  // comment
  return zip;
}

namespace {

constexpr std::uint32_t kSectorSize = 512;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kMiniCutoff = 4096;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

struct Node {
  std::string name;  // UTF-16LE
  std::uint8_t type = 2;
  std::vector<std::uint32_t> children;
  std::string bytes;
  std::uint32_t left = kNoEntry;
  std::uint32_t right = kNoEntry;
  std::uint32_t child = kNoEntry;
  std::uint32_t start = kEndOfChain;
};

// The order of names in a storage's tree: shorter first, then by their upper-case UTF-16 code
// units (ASCII letters upper-cased suffice for these tests).
bool Before(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) {
    return a.size() < b.size();
  }
  for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
    auto unit = [](const std::string& s, std::size_t at) {
      std::uint16_t u = ReadU16(s, at);
      return (u >= 'a' && u <= 'z') ? static_cast<std::uint16_t>(u - 32) : u;
    };
    if (unit(a, i) != unit(b, i)) {
      return unit(a, i) < unit(b, i);
    }
  }
  return false;
}

// Makes a balanced tree of the sorted ids[from, to) through left and right; returns its root.
std::uint32_t Tree(std::vector<Node>& nodes, const std::vector<std::uint32_t>& ids,
                   std::size_t from, std::size_t to) {
  if (from >= to) {
    return kNoEntry;
  }
  const std::size_t middle = from + (to - from) / 2;
  const std::uint32_t root = ids[middle];
  nodes[root].left = Tree(nodes, ids, from, middle);
  nodes[root].right = Tree(nodes, ids, middle + 1, to);
  return root;
}

std::uint32_t NodeOf(std::vector<Node>& nodes, std::uint32_t parent, const std::string& name,
                     std::uint8_t type) {
  const std::string unicode = Utf8ToUtf16Le(name);
  for (const std::uint32_t id : nodes[parent].children) {
    if (nodes[id].name == unicode) {
      return id;
    }
  }
  nodes.push_back(Node{unicode, type, {}, {}});
  const auto id = static_cast<std::uint32_t>(nodes.size() - 1);
  nodes[parent].children.push_back(id);
  return id;
}

// Appends `bytes` to `area` as whole sectors of `size`, chained in `fat` from its current end;
// returns the first sector.
std::uint32_t Place(std::string& area, std::vector<std::uint32_t>& fat, std::string_view bytes,
                    std::uint32_t size) {
  if (bytes.empty()) {
    return kEndOfChain;
  }
  const auto start = static_cast<std::uint32_t>(fat.size());
  const std::size_t count = (bytes.size() + size - 1) / size;
  for (std::size_t i = 0; i < count; ++i) {
    fat.push_back(i + 1 == count ? kEndOfChain : start + static_cast<std::uint32_t>(i) + 1);
  }
  area += bytes;
  area.resize(area.size() + (count * size - bytes.size()), '\0');
  return start;
}

}  // namespace

std::string WriteCompoundFile(const std::vector<ContainerEntry>& entries) {
  std::vector<Node> nodes(1);
  nodes[0].name = Utf8ToUtf16Le("Root Entry");
  nodes[0].type = 5;
  for (const auto& [path, bytes] : entries) {
    std::uint32_t parent = 0;
    std::size_t at = 0;
    for (std::size_t slash = path.find('/'); slash != std::string::npos;
         slash = path.find('/', at)) {
      parent = NodeOf(nodes, parent, path.substr(at, slash - at), 1);
      at = slash + 1;
    }
    nodes[NodeOf(nodes, parent, path.substr(at), 2)].bytes = bytes;
  }
  for (Node& node : nodes) {
    std::sort(node.children.begin(), node.children.end(), [&](std::uint32_t a, std::uint32_t b) {
      return Before(nodes[a].name, nodes[b].name);
    });
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].child = Tree(nodes, nodes[i].children, 0, nodes[i].children.size());
  }

  // Sectors in this order: big streams, the mini stream, the mini FAT, the directory, the FAT.
  std::string sectors;
  std::vector<std::uint32_t> fat;
  std::string miniStream;
  std::vector<std::uint32_t> miniFat;
  for (Node& node : nodes) {
    if (node.type == 2 && node.bytes.size() >= kMiniCutoff) {
      node.start = Place(sectors, fat, node.bytes, kSectorSize);
    } else if (node.type == 2) {
      node.start = Place(miniStream, miniFat, node.bytes, kMiniSectorSize);
    }
  }
  nodes[0].start = Place(sectors, fat, miniStream, kSectorSize);
  std::string miniFatBytes;
  for (const std::uint32_t next : miniFat) {
    AppendU32(miniFatBytes, next);
  }
  const std::uint32_t miniFatStart = Place(sectors, fat, miniFatBytes, kSectorSize);
  const auto miniFatSectors = static_cast<std::uint32_t>((miniFatBytes.size() + 511) / 512);
  std::string directory;
  for (const Node& node : nodes) {
    std::string entry = node.name;
    entry.resize(64, '\0');
    AppendU16(entry, static_cast<std::uint16_t>(node.name.size() + 2));
    entry += static_cast<char>(node.type);
    entry += '\1';  // black
    AppendU32(entry, node.left);
    AppendU32(entry, node.right);
    AppendU32(entry, node.child);
    entry.resize(0x74, '\0');  // class id, state bits, times
    AppendU32(entry, node.start);
    const std::size_t size = &node == &nodes[0] ? miniStream.size() : node.bytes.size();
    AppendU32(entry, static_cast<std::uint32_t>(size));
    AppendU32(entry, 0);
    directory += entry;
  }
  const std::uint32_t directoryStart = Place(sectors, fat, directory, kSectorSize);
  // The FAT's own sectors, enough for every sector including themselves.
  std::uint32_t fatSectors = 1;
  while ((fat.size() + fatSectors) > fatSectors * (kSectorSize / 4)) {
    ++fatSectors;
  }
  if (fatSectors > 109) {
    throw std::runtime_error("a compound file too large for its header's FAT sectors");
  }
  const auto firstFat = static_cast<std::uint32_t>(fat.size());
  for (std::uint32_t i = 0; i < fatSectors; ++i) {
    fat.push_back(kFatSector);
  }
  fat.resize(std::size_t{fatSectors} * (kSectorSize / 4), kFree);
  for (const std::uint32_t next : fat) {
    AppendU32(sectors, next);
  }

  std::string file("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  file.resize(0x18, '\0');  // class id
  AppendU16(file, 0x003E);  // minor version
  AppendU16(file, 3);       // major version
  AppendU16(file, 0xFFFE);  // byte order
  AppendU16(file, 9);       // sector shift
  AppendU16(file, 6);       // mini sector shift
  file.resize(0x2C, '\0');
  AppendU32(file, fatSectors);
  AppendU32(file, directoryStart);
  AppendU32(file, 0);  // transaction signature
  AppendU32(file, kMiniCutoff);
  AppendU32(file, miniFatSectors == 0 ? kEndOfChain : miniFatStart);
  AppendU32(file, miniFatSectors);
  AppendU32(file, kEndOfChain);  // no DIFAT sectors
  AppendU32(file, 0);
  for (std::uint32_t i = 0; i < 109; ++i) {
    AppendU32(file, i < fatSectors ? firstFat + i : kFree);
  }
  return file + sectors;
}

}  // namespace tessaly::office::testing
