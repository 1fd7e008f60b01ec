#include "search/keys.h"

#include <array>
#include <charconv>

#include "base/error.h"

namespace tessaly::search {

namespace {

constexpr std::string_view kPrefix = "key";
constexpr std::string_view kGroupPrefix = "keyGroup";
constexpr char kSeparator = '/';

std::int32_t ReadPosition(std::string_view field) {
  // Read as VB's CLng would read the text the search wrote: an optional sign and digits.
  std::string_view digits = field;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw base::Error(base::ErrorCode::kTypeMismatch);
  }
  return value;
}

}  // namespace

std::string ProjectKey(std::string_view project) {
  std::string key(kPrefix);
  key += project;
  return key;
}

std::string GroupKey(std::string_view project, int groupIndex) {
  std::string key(kGroupPrefix);
  key += project;
  key += kSeparator;
  key += std::to_string(groupIndex);
  return key;
}

std::string ComponentKey(std::string_view project, std::string_view component) {
  std::string key = ProjectKey(project);
  key += kSeparator;
  key += component;
  return key;
}

std::string ProcedureKey(std::string_view componentKey, std::string_view procedure) {
  std::string key(componentKey);
  key += kSeparator;
  key += procedure;
  return key;
}

std::string HitKey(std::string_view project, std::string_view component,
                   const host::FindRange& hit) {
  return std::string(HitKeyWriter(ComponentKey(project, component)).Key(hit));
}

std::string DesignerHitKey(std::string_view componentKey, const host::FindRange& hit) {
  std::string key(componentKey);
  key += kSeparator;
  key += ':';
  key += std::to_string(hit.startLine);
  key += ':';
  key += std::to_string(hit.startColumn);
  key += ':';
  key += std::to_string(hit.endColumn);
  return key;
}

char* WriteHitPositions(char* out, const host::FindRange& hit) {
  char* const room = out + kHitPositionsRoom;
  for (const std::int32_t value : {hit.startLine, hit.startColumn, hit.endLine, hit.endColumn}) {
    *out++ = kSeparator;
    out = std::to_chars(out, room, value).ptr;
  }
  return out;
}

HitKeyWriter::HitKeyWriter(std::string_view componentKey)
    : buffer_(componentKey), prefix_(componentKey.size()) {
  buffer_.resize(prefix_ + kHitPositionsRoom);
}

std::string_view HitKeyWriter::Key(const host::FindRange& hit) {
  const char* const end = WriteHitPositions(buffer_.data() + prefix_, hit);
  return {buffer_.data(), static_cast<std::size_t>(end - buffer_.data())};
}

namespace {

// Fields 0 to 5 of a hit key, as views into it.
std::array<std::string_view, 6> HitKeyParts(std::string_view key) {
  std::string_view rest = key.size() >= kPrefix.size() ? key.substr(kPrefix.size()) : "";
  std::array<std::string_view, 6> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t slash = rest.find(kSeparator);
    fields[i] = rest.substr(0, slash);
    if (slash == std::string_view::npos) {
      if (i + 1 < fields.size()) {
        throw base::Error(base::ErrorCode::kSubscriptOutOfRange);
      }
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  return fields;
}

}  // namespace

HitKeyFields ReadHitKey(std::string_view key) {
  const auto fields = HitKeyParts(key);
  HitKeyFields result;
  result.project = std::string(fields[0]);
  result.component = std::string(fields[1]);
  result.position = host::FindRange{ReadPosition(fields[2]), ReadPosition(fields[3]),
                                    ReadPosition(fields[4]), ReadPosition(fields[5])};
  return result;
}

}  // namespace tessaly::search
