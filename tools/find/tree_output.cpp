#include "tools/find/tree_output.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include "search/keys.h"
#include "search/tables.h"
#include "search/tree_outline.h"

namespace tessaly::tools {

namespace {

bool IsHit(const search::Node& node) {
  return IsHitNode(node);
}

// Text written in pieces to a stream through a buffer that is handed on whenever it has grown,
// so that a tree of any size never stands in memory twice.
class Sink {
 public:
  explicit Sink(std::ostream& out) : out_(out) {}
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;
  ~Sink() { Flush(); }

  Sink& operator+=(std::string_view text) {
    buffer_ += text;
    return *this;
  }
  Sink& operator+=(char c) {
    buffer_ += c;
    return *this;
  }
  void append(std::size_t count, char c) { buffer_.append(count, c); }
  // Called between nodes.
  void MaybeFlush() {
    if (buffer_.size() >= kChunk) {
      Flush();
    }
  }
  void Flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  std::ostream& out_;
  std::string buffer_;
};

void AppendJsonString(Sink& out, std::string_view text) {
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

void AppendJsonOptional(Sink& out, bool present, std::string_view text) {
  if (present) {
    AppendJsonString(out, text);
  } else {
    out += "null";
  }
}

void AppendNumber(Sink& out, std::int32_t number) {
  char digits[16];  // a sign and ten digits
  const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
  out += std::string_view(digits, static_cast<std::size_t>(written.ptr - digits));
}

void AppendTreeLines(Sink& out, const search::Node* node, int depth) {
  for (; node != nullptr; node = node->Next()) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (IsHit(*node)) {
      // Most hits hold their range without a key to read it from.
      const std::optional<host::FindRange> range = node->HitRange();
      const host::FindRange at = range ? *range : HitFieldsOf(*node).position;
      AppendNumber(out, at.startLine);
      out += ':';
      AppendNumber(out, at.startColumn);
      out += ": ";
    }
    out += node->Text();
    out += '\n';
    out.MaybeFlush();
    AppendTreeLines(out, node->Child(), depth + 1);
  }
}

void AppendJsonNodes(Sink& out, HitLocator& locator, const search::Node* node, int depth) {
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
      const host::FindRange at = search::ReadHitKey(node->Key()).position;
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
      AppendJsonNodes(out, locator, node->Child(), depth + 2);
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

void WriteTree(const search::ResultTree& tree, std::ostream& stream) {
  Sink out(stream);
  AppendTreeLines(out, tree.Root(), 0);
}

void WriteJson(const search::ResultTree& tree, HitLocator& locator, std::ostream& stream) {
  Sink out(stream);
  out += "{\"summary\": ";
  AppendJsonOptional(out, tree.Root() != nullptr,
                     tree.Root() != nullptr ? tree.Root()->Text() : std::string());
  out += ", \"hits\": " + std::to_string(CountHits(tree)) + ", \"nodes\": ";
  AppendJsonNodes(out, locator, tree.Root(), 0);
  out += "}\n";
}

long long CountHits(const search::ResultTree& tree) {
  return CountHitsBelow(tree.Root());
}

}  // namespace tessaly::tools
