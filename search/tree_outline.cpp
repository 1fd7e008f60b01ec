#include "search/tree_outline.h"

#include <cstdio>
#include <string_view>

#include "search/tables.h"

namespace tessaly::search {

namespace {

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

void AppendNode(std::string& out, const Node& node, int depth) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += NodeKind(node);
  out += ' ';
  AppendQuoted(out, node.Text());
  if (node.HasKey()) {
    out += " key=";
    out += node.Key();
  }
  out += " image=";
  out += node.Image();
  if (!node.Tag().empty()) {
    out += " tag=";
    out += node.Tag();
  }
  if (node.ForeColor()) {
    out += " color=";
    out += ColorText(*node.ForeColor());
  }
  if (node.Expanded()) {
    out += " expanded";
  }
  out += '\n';
}

}  // namespace

std::string NodeKind(const Node& node) {
  if (node.Tag() == kTagGroup) {
    return "group";
  }
  if (node.Tag() == kTagProcedure) {
    return "procedure";
  }
  if (node.Tag() == kTagCode) {
    return "hit";
  }
  if (node.Parent() == nullptr) {
    return node.HasKey() ? "project" : "summary";
  }
  return "component";
}

std::string ColorText(Color color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(color));
  return text;
}

std::string RenderOutline(const ResultTree& tree) {
  std::string out;
  // Depth first without recursion: each entry is a node and its depth.
  std::vector<std::pair<const Node*, int>> pending;
  for (const Node* top = tree.Root(); top != nullptr; top = top->Next()) {
    pending.clear();
    pending.emplace_back(top, 0);
    while (!pending.empty()) {
      const auto [node, depth] = pending.back();
      pending.pop_back();
      AppendNode(out, *node, depth);
      // Children pushed last first, so the first child comes out next.
      std::vector<const Node*> children;
      for (const Node* child = node->Child(); child != nullptr; child = child->Next()) {
        children.push_back(child);
      }
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        pending.emplace_back(*it, depth + 1);
      }
    }
  }
  return out;
}

}  // namespace tessaly::search
