#include "office/dir_stream.h"

#include "office/bytes.h"
#include "office/utf16.h"

namespace tessaly::office {

namespace {

// Record identifiers of the dir stream (MS-OVBA 2.3.4.2).
enum RecordId : std::uint16_t {
  kSysKind = 0x0001,
  kCodePage = 0x0003,
  kProjectName = 0x0004,
  kProjectVersion = 0x0009,
  kModuleCount = 0x000F,
  kDirTerminator = 0x0010,
  kModuleName = 0x0019,
  kModuleStreamName = 0x001A,
  kModuleTypeProcedural = 0x0021,
  kModuleTypeOther = 0x0022,
  kModuleReadOnly = 0x0025,
  kModulePrivate = 0x0028,
  kModuleTerminator = 0x002B,
  kModuleOffset = 0x0031,
  kModuleStreamNameUnicode = 0x0032,
  kModuleNameUnicode = 0x0047,
};

std::string Hex(std::uint16_t id) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kDigits[(id >> shift) & 0xF];
  }
  return text;
}

class DirReader {
 public:
  explicit DirReader(std::string_view stream) : stream_(stream) {}

  DirStream Read() {
    while (at_ < stream_.size() && !result_.problem) {
      if (!ReadRecord()) {
        break;
      }
    }
    if (!result_.problem && module_) {
      Problem(stream_.size(), "module " + Describe(*module_) + " has no terminator record");
    }
    return std::move(result_);
  }

 private:
  // Reads one record; false when the reading ends.
  bool ReadRecord() {
    const std::size_t start = at_;
    if (stream_.size() - at_ < 6) {
      Problem(start, "a record header is cut off by the end of the stream");
      return false;
    }
    const std::uint16_t id = ReadU16(stream_, at_);
    std::size_t size = ReadU32(stream_, at_ + 2);
    if (id == kProjectVersion) {
      size = 6;  // Reserved (4, which is the Size field) is followed by 4 + 2 bytes of version
    }
    at_ += 6;
    if (size > stream_.size() - at_) {
      Problem(start, "record " + Hex(id) + " declares " + std::to_string(size) +
                         " bytes, but the stream has " + std::to_string(stream_.size() - at_) +
                         " left");
      return false;
    }
    const std::string_view data = stream_.substr(at_, size);
    at_ += size;
    return Take(start, id, data);
  }

  bool Take(std::size_t start, std::uint16_t id, std::string_view data) {
    switch (id) {
      case kSysKind:
        return TakeNumber(start, id, data, result_.sysKind);
      case kCodePage:
        return TakeNumber(start, id, data, result_.codePage);
      case kProjectName:
        result_.name = std::string(data);
        return true;
      case kModuleCount:
        return TakeNumber(start, id, data, result_.declaredModules);
      case kDirTerminator:
        return false;
      case kModuleName:
        if (module_) {
          Problem(start, "module " + Describe(*module_) + " has no terminator record");
          return false;
        }
        module_ = DirModule{};
        module_->name = std::string(data);
        return true;
      default:
        return TakeModuleRecord(start, id, data);
    }
  }

  bool TakeModuleRecord(std::size_t start, std::uint16_t id, std::string_view data) {
    const bool isModuleRecord =
        id == kModuleNameUnicode || id == kModuleStreamName || id == kModuleStreamNameUnicode ||
        id == kModuleOffset || id == kModuleTypeProcedural || id == kModuleTypeOther ||
        id == kModuleReadOnly || id == kModulePrivate || id == kModuleTerminator;
    if (!isModuleRecord) {
      return true;  // a record the search does not need
    }
    if (!module_) {
      Problem(start, "module record " + Hex(id) + " comes before any MODULENAME");
      return false;
    }
    DirModule& module = *module_;
    switch (id) {
      case kModuleNameUnicode:
        module.unicodeName = Utf16LeToUtf8(data);
        break;
      case kModuleStreamName:
        if (module.streamName.empty()) {
          module.streamName = std::string(data);
        }
        break;
      case kModuleStreamNameUnicode:
        module.streamName = Utf16LeToUtf8(data);
        break;
      case kModuleOffset:
        if (!TakeNumber(start, id, data, module.textOffset)) {
          return false;
        }
        break;
      case kModuleTypeProcedural:
        module.procedural = true;
        break;
      case kModuleTypeOther:
        module.procedural = false;
        break;
      case kModuleReadOnly:
        module.readOnly = true;
        break;
      case kModulePrivate:
        module.isPrivate = true;
        break;
      case kModuleTerminator:
        if (module.streamName.empty()) {
          Problem(start, "module " + Describe(module) + " has no MODULESTREAMNAME");
          return false;
        }
        result_.modules.push_back(std::move(module));
        module_.reset();
        break;
      default:
        break;
    }
    return true;
  }

  // Reads the 2- or 4-byte number a record holds into field; a problem when its data has
  // another size.
  template <typename Number>
  bool TakeNumber(std::size_t start, std::uint16_t id, std::string_view data, Number& field) {
    static_assert(sizeof(Number) == 2 || sizeof(Number) == 4);
    if (data.size() != sizeof(Number)) {
      Problem(start, "record " + Hex(id) + " has " + std::to_string(data.size()) +
                         " bytes of data, not " + std::to_string(sizeof(Number)));
      return false;
    }
    if constexpr (sizeof(Number) == 2) {
      field = ReadU16(data, 0);
    } else {
      field = ReadU32(data, 0);
    }
    return true;
  }

  static std::string Describe(const DirModule& module) {
    return "'" + (module.unicodeName.empty() ? module.name : module.unicodeName) + "'";
  }

  void Problem(std::size_t offset, const std::string& what) {
    result_.problem = "dir stream at offset " + std::to_string(offset) + ": " + what;
  }

  std::string_view stream_;
  std::size_t at_ = 0;
  DirStream result_;
  std::optional<DirModule> module_;  // the module whose records are being read
};

}  // namespace

DirStream ParseDirStream(std::string_view stream) {
  return DirReader(stream).Read();
}

}  // namespace tessaly::office
