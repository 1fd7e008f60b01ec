/*
 * Finds the end-of-directory record at the tail of the archive, follows it to the central
 * directory, and turns each entry into a member that can be looked up by name and read on demand.
 * The constructor does all of this in one pass: the record, its Zip64 form if needed, then
 * ReadDirectory; afterwards the object does not change. Read goes to a member's local header to
 * find where its data begins, and takes sizes, method and flags from the directory. The archive's
 * bytes are viewed and not copied, so they must outlive the object.
 */
#include "office/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "office/ascii.h"
#include "office/bytes.h"
#include "office/format_error.h"

namespace tessaly::office {

namespace {

constexpr std::uint32_t kEndOfDirectory = 0x06054B50;
constexpr std::uint32_t kZip64EndOfDirectory = 0x06064B50;
constexpr std::uint32_t kZip64Locator = 0x07064B50;
constexpr std::uint32_t kDirectoryEntry = 0x02014B50;
constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// Deflate writes at least one bit for every 258 bytes it copies: no stream inflates to more
// than 1032 times its size.
constexpr std::uint64_t kMostInflation = 1032;

// Whether [at, at + size) lies inside `bytes`.
bool Inside(std::string_view bytes, std::uint64_t at, std::uint64_t size) {
  // Compares by subtraction, since `at + size` could wrap around with 64-bit values from a damaged
  // archive. With 100 bytes, 90 and 10 fit, 90 and 11 do not, and an empty range at 100 does.
  return at <= bytes.size() && size <= bytes.size() - at;
}

// The offset of the end-of-directory record: the last one whose comment reaches no further than
// the end of the archive.
std::size_t FindEndOfDirectory(std::string_view bytes) {
  if (bytes.size() >= kEndOfDirectorySize) {
    const std::size_t last = bytes.size() - kEndOfDirectorySize;
    // A comment is at most 65,535 bytes long, which bounds how far back the record can start. In
    // an archive of 100,000 bytes the search runs from offset 99,978 down to 34,443.
    const std::size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
    for (std::size_t at = last + 1; at-- > first;) {
      if (ReadU32(bytes, at) == kEndOfDirectory &&
          ReadU16(bytes, at + 20) <= bytes.size() - at - kEndOfDirectorySize) {
        return at;
      }
    }
  }
  throw FormatError("it has no end-of-directory record");
}

// The Zip64 fields of a directory entry's extra data: those of its classic fields that hold
// their largest value, in this order.
void ReadZip64Extra(std::string_view extra, ZipArchive::Member& member) {
  // Walks blocks of id, size and data. `at` cannot pass the end, as each block's size is checked
  // before it is skipped, so the subtraction does not wrap.
  for (std::size_t at = 0; extra.size() - at >= 4;) {
    const std::uint16_t id = ReadU16(extra, at);
    const std::size_t size = ReadU16(extra, at + 2);
    at += 4;
    if (size > extra.size() - at) {
      break;
    }
    if (id == kZip64Extra) {
      std::size_t field = at;
      // A field is present just when its classic counterpart is full, so the position moves only
      // past those taken. If the local header offset alone is 0xFFFFFFFF, its eight bytes come
      // first in the block.
      for (std::uint64_t* value : {&member.size, &member.compressedSize, &member.localHeader}) {
        if (*value == 0xFFFFFFFF) {
          if (field + 8 > at + size) {
            throw FormatError("the Zip64 sizes of member '" + member.name + "' are cut off");
          }
          *value = ReadU64(extra, field);
          field += 8;
        }
      }
      return;
    }
    at += size;
  }
}

// Inflates `in` into `out`, which is as large as the member declares: its data must fill it
// exactly and end there.
void Inflate(std::string_view in, std::string& out, const std::string& name) {
  z_stream stream{};
  // Negative window bits ask zlib for raw deflate data, as zip members carry no zlib header or
  // checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    throw FormatError("the inflater cannot start");
  }
  // Frees the inflater's state on every way out, the throws below included.
  struct End {
    z_stream* stream;
    ~End() { inflateEnd(stream); }
  } end{&stream};
  const auto damaged = [&](const char* what) {
    return FormatError("member '" + name + "' is cut off or damaged (" +
                       (stream.msg != nullptr ? stream.msg : what) + ")");
  };
  std::size_t inAt = 0;
  std::size_t outAt = 0;
  char spare = 0;  // where a member that inflates to more than it declares shows it
  for (;;) {
    if (stream.avail_in == 0 && inAt < in.size()) {
      // zlib counts input and output in unsigned int, so larger members are handed over in pieces.
      const std::size_t take = std::min<std::size_t>(in.size() - inAt, UINT_MAX);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + inAt));
      stream.avail_in = static_cast<uInt>(take);
      inAt += take;
    }
    // Once the output is full, inflate may still have to read the end of the stream, so it gets
    // one spare byte of room instead of none. A byte landing there proves the member longer than
    // declared. A member of size 0 starts in this state.
    const bool full = outAt == out.size();
    const std::size_t give = full ? 1 : std::min<std::size_t>(out.size() - outAt, UINT_MAX);
    stream.next_out = reinterpret_cast<Bytef*>(full ? &spare : out.data() + outAt);
    stream.avail_out = static_cast<uInt>(give);
    const int result = inflate(&stream, Z_NO_FLUSH);
    const std::size_t made = give - stream.avail_out;
    if (full && made > 0) {
      throw FormatError("member '" + name + "' inflates to more than the " +
                        std::to_string(out.size()) + " bytes it declares");
    }
    outAt += made;
    if (result == Z_STREAM_END) {
      break;
    }
    // A lack of progress is final only when all input has been handed over and used; otherwise the
    // next turn supplies more input or room.
    if (result == Z_BUF_ERROR && stream.avail_in == 0 && inAt == in.size()) {
      throw damaged("its deflate data ends early");
    }
    if (result != Z_OK && result != Z_BUF_ERROR) {
      throw damaged("its deflate data is malformed");
    }
  }
  // The stream may end properly and still come up short, which would leave zero bytes at the end
  // of `out`.
  if (outAt != out.size()) {
    throw FormatError("member '" + name + "' inflates to " + std::to_string(outAt) +
                      " bytes, not the " + std::to_string(out.size()) + " it declares");
  }
}

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes) : bytes_(bytes) {
  const std::size_t end = FindEndOfDirectory(bytes);
  std::uint64_t count = ReadU16(bytes, end + 10);
  std::uint64_t size = ReadU32(bytes, end + 12);
  std::uint64_t at = ReadU32(bytes, end + 16);
  // A full classic field refers to the Zip64 record, found through the locator in the 20 bytes
  // before this record. Without a locator the classic values stand, so an archive with exactly
  // 65,535 members is still read.
  if (count == 0xFFFF || size == 0xFFFFFFFF || at == 0xFFFFFFFF) {
    if (end >= 20 && ReadU32(bytes, end - 20) == kZip64Locator) {
      const std::uint64_t record = ReadU64(bytes, end - 20 + 8);
      if (!Inside(bytes, record, 56) || ReadU32(bytes, record) != kZip64EndOfDirectory) {
        throw FormatError("its Zip64 end-of-directory record is not where its locator says");
      }
      count = ReadU64(bytes, record + 32);
      size = ReadU64(bytes, record + 40);
      at = ReadU64(bytes, record + 48);
    }
  }
  if (!Inside(bytes, at, size)) {
    throw FormatError("its central directory lies outside the file");
  }
  ReadDirectory(at, size, count);
}

void ZipArchive::ReadDirectory(std::uint64_t at, std::uint64_t size, std::uint64_t count) {
  const std::string_view directory = bytes_.substr(at, size);
  // Checked before the reserve, so that a false count cannot ask for huge memory. A directory of
  // 460 bytes holds at most ten entries.
  if (count > directory.size() / kDirectoryEntrySize) {
    throw FormatError("its central directory declares " + std::to_string(count) +
                      " members, more than it can hold");
  }
  members_.reserve(count);
  std::size_t entry = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (directory.size() - entry < kDirectoryEntrySize ||
        ReadU32(directory, entry) != kDirectoryEntry) {
      throw FormatError("its central directory is cut off or damaged at member " +
                        std::to_string(i + 1));
    }
    const std::size_t nameSize = ReadU16(directory, entry + 28);
    const std::size_t extraSize = ReadU16(directory, entry + 30);
    const std::size_t commentSize = ReadU16(directory, entry + 32);
    const std::size_t recordSize = kDirectoryEntrySize + nameSize + extraSize + commentSize;
    if (recordSize > directory.size() - entry) {
      throw FormatError("its central directory is cut off at member " + std::to_string(i + 1));
    }
    Member member;
    member.flags = ReadU16(directory, entry + 8);
    member.method = ReadU16(directory, entry + 10);
    member.compressedSize = ReadU32(directory, entry + 20);
    member.size = ReadU32(directory, entry + 24);
    member.localHeader = ReadU32(directory, entry + 42);
    member.name = std::string(directory.substr(entry + kDirectoryEntrySize, nameSize));
    // Done before the maps are filled, so they hold names with `/` only; Find does not convert the
    // name it is asked for.
    std::replace(member.name.begin(), member.name.end(), '\\', '/');
    // Needs the classic sizes and the name in place: it replaces the full values and names the
    // member in its error.
    ReadZip64Extra(directory.substr(entry + kDirectoryEntrySize + nameSize, extraSize), member);
    // emplace keeps an existing entry, so of members with equal names the first in the directory
    // is found. The number stored is the index that push_back is about to give.
    byName_.emplace(member.name, members_.size());
    byFoldedName_.emplace(AsciiLowered(member.name), members_.size());
    members_.push_back(std::move(member));
    entry += recordSize;
  }
}

const ZipArchive::Member* ZipArchive::Find(std::string_view name) const {
  auto found = byName_.find(std::string(name));
  if (found == byName_.end()) {
    found = byFoldedName_.find(AsciiLowered(name));
    if (found == byFoldedName_.end()) {
      return nullptr;
    }
  }
  return &members_[found->second];
}

std::string ZipArchive::Read(const Member& member, std::uint64_t most) const {
  const std::string& name = member.name;
  if ((member.flags & 0x0001U) != 0) {
    throw FormatError("member '" + name + "' is encrypted");
  }
  if (member.method != kStored && member.method != kDeflated) {
    throw FormatError("member '" + name + "' is compressed by method " +
                      std::to_string(member.method) + ", which is not read");
  }
  if (!Inside(bytes_, member.localHeader, kLocalHeaderSize) ||
      ReadU32(bytes_, member.localHeader) != kLocalHeader) {
    throw FormatError("member '" + name + "' has no local header where the directory says");
  }
  // The local header has its own name and extra lengths, which may differ from the directory's. A
  // header at 100 with an 8-byte name and no extra data puts the member's data at 138.
  const std::uint64_t data = member.localHeader + kLocalHeaderSize +
                             ReadU16(bytes_, member.localHeader + 26) +
                             ReadU16(bytes_, member.localHeader + 28);
  if (!Inside(bytes_, data, member.compressedSize)) {
    throw FormatError("member '" + name + "' runs past the end of the file");
  }
  // The declared size is held against what the compressed bytes could yield before memory is taken
  // for it. Nine deflated bytes allow at most 10 * 1032 = 10,320.
  const std::uint64_t canHold = member.method == kStored
                                    ? member.compressedSize
                                    : (member.compressedSize + 1) * kMostInflation;
  if (member.size > most || member.size > canHold) {
    throw FormatError("member '" + name + "' declares " + std::to_string(member.size) +
                      " bytes, more than " +
                      (member.size > most ? "can be read" : "its compressed data can hold"));
  }
  const std::string_view in = bytes_.substr(data, member.compressedSize);
  if (member.method == kStored) {
    if (member.size != member.compressedSize) {
      throw FormatError("member '" + name + "' is stored but declares two sizes");
    }
    return std::string(in);
  }
  std::string out(static_cast<std::size_t>(member.size), '\0');
  Inflate(in, out, name);
  return out;
}

}  // namespace tessaly::office
