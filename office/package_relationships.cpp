#include "office/package_relationships.h"

#include <cstdint>

#include "office/utf16.h"

namespace tessaly::office {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// An attribute value with its references replaced; one it cannot make out stays as written.
std::string Unescape(std::string_view value) {
  std::string out;
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t semicolon = value[at] == '&' ? value.find(';', at) : std::string_view::npos;
    if (semicolon == std::string_view::npos || semicolon - at > 10) {
      out += value[at++];
      continue;
    }
    const std::string_view name = value.substr(at + 1, semicolon - at - 1);
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool replaced = false;
    for (const auto& [entity, c] : kEntities) {
      if (name == entity) {
        out += c;
        replaced = true;
      }
    }
    if (!replaced && name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      std::uint32_t code = 0;
      bool digits = name.size() > (hex ? 2U : 1U);
      for (std::size_t i = hex ? 2 : 1; i < name.size() && digits; ++i) {
        const char c = name[i];
        int digit = -1;
        if (c >= '0' && c <= '9') {
          digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
          digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
          digit = c - 'A' + 10;
        }
        digits = digit >= 0;
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
      }
      if (digits) {
        const bool character = code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        AppendUtf8(out, character ? code : 0xFFFD);
        replaced = true;
      }
    }
    if (replaced) {
      at = semicolon + 1;
    } else {
      out += value[at++];
    }
  }
  return out;
}

}  // namespace

std::vector<Relationship> ParseRelationships(std::string_view xml) {
  std::vector<Relationship> relationships;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
    ++at;
    if (xml.substr(at, 3) == "!--") {
      const std::size_t end = xml.find("-->", at);
      at = end == std::string_view::npos ? xml.size() : end + 3;
      continue;
    }
    std::size_t nameEnd = at;
    while (nameEnd < xml.size() && !IsSpace(xml[nameEnd]) && xml[nameEnd] != '/' &&
           xml[nameEnd] != '>') {
      ++nameEnd;
    }
    std::string_view name = xml.substr(at, nameEnd - at);
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
      name = name.substr(colon + 1);
    }
    at = nameEnd;
    if (name != "Relationship") {
      continue;
    }
    Relationship relationship;
    // Its attributes, up to the end of the tag.
    while (at < xml.size() && xml[at] != '>') {
      while (at < xml.size() && (IsSpace(xml[at]) || xml[at] == '/')) {
        ++at;
      }
      const std::size_t attributeStart = at;
      while (at < xml.size() && xml[at] != '=' && xml[at] != '>' && !IsSpace(xml[at])) {
        ++at;
      }
      const std::string_view attribute = xml.substr(attributeStart, at - attributeStart);
      while (at < xml.size() && IsSpace(xml[at])) {
        ++at;
      }
      if (at >= xml.size() || xml[at] != '=') {
        continue;
      }
      ++at;
      while (at < xml.size() && IsSpace(xml[at])) {
        ++at;
      }
      if (at >= xml.size() || (xml[at] != '"' && xml[at] != '\'')) {
        continue;
      }
      const std::size_t close = xml.find(xml[at], at + 1);
      if (close == std::string_view::npos) {
        at = xml.size();
        break;
      }
      const std::string value = Unescape(xml.substr(at + 1, close - at - 1));
      at = close + 1;
      if (attribute == "Type") {
        relationship.type = value;
      } else if (attribute == "Target") {
        relationship.target = value;
      } else if (attribute == "TargetMode") {
        relationship.external = value == "External";
      }
    }
    relationships.push_back(std::move(relationship));
  }
  return relationships;
}

std::string RelationshipsPartOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : part.substr(0, slash + 1);
  const std::string_view name = slash == std::string_view::npos ? part : part.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

std::string ResolveTarget(std::string_view source, std::string_view target) {
  std::vector<std::string_view> segments;
  std::string_view path = target;
  if (!path.empty() && path[0] == '/') {
    path.remove_prefix(1);
  } else if (const std::size_t slash = source.rfind('/'); slash != std::string_view::npos) {
    const std::string_view folder = source.substr(0, slash);
    for (std::size_t at = 0; at <= folder.size();) {
      const std::size_t next = std::min(folder.find('/', at), folder.size());
      segments.push_back(folder.substr(at, next - at));
      at = next + 1;
    }
  }
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t next = std::min(path.find('/', at), path.size());
    const std::string_view segment = path.substr(at, next - at);
    if (segment == "..") {
      if (!segments.empty()) {
        segments.pop_back();
      }
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    at = next + 1;
  }
  std::string resolved;
  for (const std::string_view segment : segments) {
    if (!resolved.empty()) {
      resolved += '/';
    }
    resolved += segment;
  }
  return resolved;
}

}  // namespace tessaly::office
