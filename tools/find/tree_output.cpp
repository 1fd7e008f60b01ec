#include "tools/find/tree_output.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "code/utf8.h"
#include "search/tables.h"
#include "search/tree_outline.h"
#include "search/tree_text.h"
#include "tools/find/shown_text.h"

namespace tessaly::tools {

namespace {

bool IsHit(const search::Node& node) {
  return IsHitNode(node);
}

using Sink = search::ChunkedOutput;

// A JSON string of the text; a byte that is not part of well-formed UTF-8 (a path on Linux may
// hold any) is written out as the warnings write it, "\\xFF" (the text \xFF).
// A node's text with its control characters written out; a hit's tabs kept.
void AppendShownText(Sink& out, std::string_view text, bool hit) {
  if (HoldsControls(text, hit)) {
    out += Shown(text, hit);
  } else {
    out += text;
  }
}

void AppendJsonString(Sink& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::size_t length = code::Utf8SequenceAt(text, i);
      if (length == 0) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\\\x%02X", static_cast<unsigned char>(c));
        out += escaped;
      } else {
        out += text.substr(i, length);
        i += length - 1;
      }
      continue;
    }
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

void AppendJsonOptional(Sink& out, bool present, std::string_view text) {
  if (present) {
    AppendJsonString(out, text);
  } else {
    out += "null";
  }
}

void AppendJsonNodes(Sink& out, const FoundHits& found, HitLocator& locator,
                     const search::Node* node, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  out += "[";
  bool first = true;
  for (; node != nullptr; node = node->Next()) {
    out += first ? "\n" : ",\n";
    first = false;
    out += indent + "  {\"kind\": ";
    AppendJsonString(out, IsDesignerHit(*node) ? std::string("designer") : search::NodeKind(*node));
    out += ", \"key\": ";
    AppendJsonOptional(out, node->HasKey(), node->Key());
    out += ", \"text\": ";
    AppendJsonString(out, node->Text());
    out += ", \"image\": ";
    AppendJsonString(out, node->Image());
    out += ", \"tag\": ";
    AppendJsonOptional(out, !node->Tag().empty(), node->Tag());
    out += ", \"color\": ";
    AppendJsonOptional(out, node->ForeColor().has_value(),
                       search::ColorText(node->ForeColor().value_or(0)));
    if (IsDesignerHit(*node)) {
      const HitPlace place = locator.Locate(*node);
      out += ", \"path\": ";
      AppendJsonOptional(out, !place.path.empty(), place.path);
      out += ", \"fileLine\": " + std::to_string(place.fileLine) +
             ", \"fileColumn\": " + std::to_string(place.key.position.startColumn) +
             ", \"fileEndLine\": " + std::to_string(place.fileEndLine) +
             ", \"fileEndColumn\": " + std::to_string(place.key.position.endColumn);
    } else if (IsHit(*node)) {
      const host::FindRange at = found.RangeOf(*node);
      out += ", \"startLine\": " + std::to_string(at.startLine) +
             ", \"startColumn\": " + std::to_string(at.startColumn) +
             ", \"endLine\": " + std::to_string(at.endLine) +
             ", \"endColumn\": " + std::to_string(at.endColumn);
      const HitPlace place = locator.Locate(*node);
      const bool known = !place.path.empty() && place.linesInFile;
      out += ", \"path\": ";
      AppendJsonOptional(out, !place.path.empty(), place.path);
      auto number = [known](std::int32_t value) { return known ? std::to_string(value) : "null"; };
      out += ", \"fileLine\": " + number(place.fileLine) +
             ", \"fileColumn\": " + number(at.startColumn) +
             ", \"fileEndLine\": " + number(place.fileEndLine) +
             ", \"fileEndColumn\": " + number(at.endColumn);
    }
    out += ", \"children\": ";
    if (node->Child() == nullptr) {
      out += "[]";
    } else {
      AppendJsonNodes(out, found, locator, node->Child(), depth + 2);
    }
    out += "}";
    out.MaybeFlush();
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

void WriteTree(const FoundHits& found, std::ostream& stream) {
  // A hit of the code or of a form description: the position its line shows.
  const auto position = [&found](const search::Node& node) -> std::optional<host::FindRange> {
    if (!IsHit(node)) {
      return std::nullopt;
    }
    return found.RangeOf(node);
  };
  search::WriteTreeText(found.Tree(), stream, position, &AppendShownText);
}

void WriteJson(const FoundHits& found, HitLocator& locator, std::ostream& stream) {
  const search::ResultTree& tree = found.Tree();
  Sink out(stream);
  out += "{\"summary\": ";
  AppendJsonOptional(out, tree.Root() != nullptr,
                     tree.Root() != nullptr ? tree.Root()->Text() : std::string());
  out += ", \"hits\": " + std::to_string(CountHits(tree)) + ", \"nodes\": ";
  AppendJsonNodes(out, found, locator, tree.Root(), 0);
  out += "}\n";
}

long long CountHits(const search::ResultTree& tree) {
  return CountHitsBelow(tree.Root());
}

}  // namespace tessaly::tools
