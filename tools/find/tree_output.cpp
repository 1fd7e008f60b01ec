#include "tools/find/tree_output.h"

#include <cstdio>

#include "search/keys.h"
#include "search/tree_outline.h"

namespace tessaly::tools {

namespace {

constexpr const char* kHitTag = "Code";

bool IsHit(const search::Node& node) {
  return node.Tag() == kHitTag;
}

std::string HexColor(search::Color color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(color));
  return text;
}

void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendJsonOptional(std::string& out, bool present, const std::string& text) {
  if (present) {
    AppendJsonString(out, text);
  } else {
    out += "null";
  }
}

void AppendTreeLines(std::string& out, const search::Node* node, int depth) {
  for (; node != nullptr; node = node->Next()) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (IsHit(*node)) {
      const search::HitPosition at = search::ReadHitKey(node->Key()).position;
      out += std::to_string(at.startLine) + ":" + std::to_string(at.startColumn) + ": ";
    }
    out += node->Text();
    out += '\n';
    AppendTreeLines(out, node->Child(), depth + 1);
  }
}

void AppendJsonNodes(std::string& out, const search::Node* node, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += "[";
  bool first = true;
  for (; node != nullptr; node = node->Next()) {
    out += first ? "\n" : ",\n";
    first = false;
    out += indent + "  {\"kind\": ";
    AppendJsonString(out, search::NodeKind(*node));
    out += ", \"key\": ";
    AppendJsonOptional(out, node->HasKey(), node->Key());
    out += ", \"text\": ";
    AppendJsonString(out, node->Text());
    out += ", \"image\": ";
    AppendJsonString(out, node->Image());
    out += ", \"tag\": ";
    AppendJsonOptional(out, !node->Tag().empty(), node->Tag());
    out += ", \"color\": ";
    AppendJsonOptional(out, node->ForeColor().has_value(), HexColor(node->ForeColor().value_or(0)));
    if (IsHit(*node)) {
      const search::HitPosition at = search::ReadHitKey(node->Key()).position;
      out += ", \"startLine\": " + std::to_string(at.startLine) +
             ", \"startColumn\": " + std::to_string(at.startColumn) +
             ", \"endLine\": " + std::to_string(at.endLine) +
             ", \"endColumn\": " + std::to_string(at.endColumn);
    }
    out += ", \"children\": ";
    if (node->Child() == nullptr) {
      out += "[]";
    } else {
      AppendJsonNodes(out, node->Child(), depth + 2);
    }
    out += "}";
  }
  out += first ? "]" : "\n" + indent + "]";
}

long long CountHitsBelow(const search::Node* node) {
  long long count = 0;
  for (; node != nullptr; node = node->Next()) {
    count += (IsHit(*node) ? 1 : 0) + CountHitsBelow(node->Child());
  }
  return count;
}

}  // namespace

std::string RenderTree(const search::ResultTree& tree) {
  std::string out;
  AppendTreeLines(out, tree.Root(), 0);
  return out;
}

std::string RenderJson(const search::ResultTree& tree) {
  std::string out = "{\"summary\": ";
  AppendJsonOptional(out, tree.Root() != nullptr,
                     tree.Root() != nullptr ? tree.Root()->Text() : std::string());
  out += ", \"hits\": " + std::to_string(CountHits(tree)) + ", \"nodes\": ";
  AppendJsonNodes(out, tree.Root(), 0);
  out += "}\n";
  return out;
}

long long CountHits(const search::ResultTree& tree) {
  return CountHitsBelow(tree.Root());
}

}  // namespace tessaly::tools
