#include "search/tree_text.h"

#include <charconv>
#include <iterator>
#include <sstream>

#include "search/keys.h"
#include "search/tables.h"

namespace tessaly::search {

namespace {

void AppendTreeLines(ChunkedOutput& out, const Node* node, int depth,
                     const HitPositionOf& positionOf, NodeTextWriter writeText) {
  for (; node != nullptr; node = node->Next()) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    const std::optional<host::FindRange> at = positionOf(*node);
    if (at) {
      out.AppendNumber(at->startLine);
      out += ':';
      out.AppendNumber(at->startColumn);
      out += ": ";
    }
    if (writeText != nullptr) {
      writeText(out, node->Text(), at.has_value());
    } else {
      out += node->Text();
    }
    out += '\n';
    out.MaybeFlush();
    AppendTreeLines(out, node->Child(), depth + 1, positionOf, writeText);
  }
}

}  // namespace

void ChunkedOutput::AppendNumber(std::int32_t number) {
  char digits[16];  // a sign and ten digits
  const std::to_chars_result written = std::to_chars(std::begin(digits), std::end(digits), number);
  buffer_.append(digits, static_cast<std::size_t>(written.ptr - digits));
}

void ChunkedOutput::Flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

std::optional<host::FindRange> CodeHitPosition(const Node& node) {
  if (node.Tag() != kTagCode) {
    return std::nullopt;
  }
  // Most hits hold their range without a key to read it from.
  if (const std::optional<host::FindRange> range = node.HitRange()) {
    return range;
  }
  return ReadHitKey(node.Key()).position;
}

void WriteTreeText(const ResultTree& tree, std::ostream& stream, const HitPositionOf& positionOf,
                   NodeTextWriter writeText) {
  ChunkedOutput out(stream);
  AppendTreeLines(out, tree.Root(), 0, positionOf, writeText);
}

std::string TreeText(const ResultTree& tree) {
  std::ostringstream text;
  WriteTreeText(tree, text);
  return text.str();
}

}  // namespace tessaly::search
