#include "search/keys.h"

#include <charconv>
#include <vector>

#include "host/error.h"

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
    throw host::HostError(host::kTypeMismatch);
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

namespace {

// Four separators and four 32-bit numbers with their signs.
constexpr std::size_t kPositionsRoom = 4 * 12;

}  // namespace

HitKeyWriter::HitKeyWriter(std::string_view componentKey)
    : buffer_(componentKey), prefix_(componentKey.size()) {
  buffer_.resize(prefix_ + kPositionsRoom);
}

std::string_view HitKeyWriter::Key(const host::FindRange& hit) {
  char* const begin = buffer_.data() + prefix_;
  char* const room = begin + kPositionsRoom;
  char* end = begin;
  for (const std::int32_t value : {hit.startLine, hit.startColumn, hit.endLine, hit.endColumn}) {
    *end++ = kSeparator;
    end = std::to_chars(end, room, value).ptr;
  }
  return {buffer_.data(), static_cast<std::size_t>(end - buffer_.data())};
}

HitKeyFields ReadHitKey(std::string_view key) {
  std::string_view rest = key.size() >= kPrefix.size() ? key.substr(kPrefix.size()) : "";
  std::vector<std::string_view> fields;
  fields.reserve(6);
  while (true) {
    const std::size_t slash = rest.find(kSeparator);
    fields.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  if (fields.size() < 6) {
    throw host::HostError(host::kSubscriptOutOfRange);
  }
  HitKeyFields result;
  result.project = std::string(fields[0]);
  result.component = std::string(fields[1]);
  result.position = host::FindRange{ReadPosition(fields[2]), ReadPosition(fields[3]),
                                    ReadPosition(fields[4]), ReadPosition(fields[5])};
  return result;
}

}  // namespace tessaly::search
