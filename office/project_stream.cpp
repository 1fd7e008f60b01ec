#include "office/project_stream.h"

#include <cstdint>

#include "office/ascii.h"

namespace tessaly::office {

namespace {

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

}  // namespace

std::optional<std::string> DecryptProjectData(std::string_view hex) {
  if (hex.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  if (bytes.size() < 3) {
    return std::nullopt;
  }
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char seed = byte(0);
  if ((seed ^ byte(1)) != 2) {
    return std::nullopt;  // the only version there is
  }
  // Each byte is XORed with the sum of the byte two places before it, encrypted, and the byte
  // before it, decrypted; the project key and the version start the chain.
  unsigned char plainBefore = seed ^ byte(2);
  unsigned char encryptedBefore = byte(2);
  unsigned char encryptedTwoBefore = byte(1);
  std::size_t at = 3;
  const auto next = [&](unsigned char& out) {
    if (at == bytes.size()) {
      return false;
    }
    const unsigned char encrypted = byte(at++);
    out = encrypted ^ static_cast<unsigned char>(encryptedTwoBefore + plainBefore);
    encryptedTwoBefore = encryptedBefore;
    encryptedBefore = encrypted;
    plainBefore = out;
    return true;
  };
  unsigned char value = 0;
  for (int i = 0; i < (seed & 6) / 2; ++i) {  // bytes of no meaning
    if (!next(value)) {
      return std::nullopt;
    }
  }
  std::uint32_t length = 0;
  for (int i = 0; i < 4; ++i) {
    if (!next(value)) {
      return std::nullopt;
    }
    length |= static_cast<std::uint32_t>(value) << (8 * i);
  }
  if (length > bytes.size() - at) {
    return std::nullopt;
  }
  std::string data;
  while (data.size() < length && next(value)) {
    data.push_back(static_cast<char>(value));
  }
  return data;
}

std::optional<ModuleKind> ProjectStream::KindOf(std::string_view moduleName) const {
  for (const ProjectStreamModule& module : modules) {
    if (module.name == moduleName) {
      return module.kind;
    }
  }
  for (const ProjectStreamModule& module : modules) {
    if (EqualsIgnoringAsciiCase(module.name, moduleName)) {
      return module.kind;
    }
  }
  return std::nullopt;
}

ProjectStream ParseProjectStream(std::string_view text) {
  ProjectStream result;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (!line.empty() && line.front() == '[') {
      break;  // [Host Extender Info], [Workspace]: no module lines after these
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      continue;
    }
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "Name") {
      result.name = std::string(Unquoted(value));
    } else if (key == "Module") {
      result.modules.push_back({std::string(value), ModuleKind::Standard});
    } else if (key == "Class") {
      result.modules.push_back({std::string(value), ModuleKind::Class});
    } else if (key == "BaseClass") {
      result.modules.push_back({std::string(value), ModuleKind::Form});
    } else if (key == "GC") {
      const std::optional<std::string> visibility = DecryptProjectData(Unquoted(value));
      result.lockedForViewing = visibility && visibility->size() == 1 && visibility->front() == 0;
    } else if (key == "Document") {
      // Document=ThisWorkbook/&H00000000: the name, then the document's version.
      result.modules.push_back(
          {std::string(value.substr(0, value.find('/'))), ModuleKind::Document});
    }
  }
  return result;
}

}  // namespace tessaly::office
