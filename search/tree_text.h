#pragma once

// The result tree as plain text, one node a line: what tessaly-find prints and what the tool
// window copies with "Copy All Results".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/ide.h"
#include "search/result_tree.h"

namespace tessaly::search {

// Text written in pieces to a stream through a buffer that is handed on whenever it has grown,
// so that a tree of any size never stands in memory twice.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(std::ostream& out) : out_(out) {}
  ChunkedOutput(const ChunkedOutput&) = delete;
  ChunkedOutput& operator=(const ChunkedOutput&) = delete;
  ~ChunkedOutput() { Flush(); }

  ChunkedOutput& operator+=(std::string_view text) {
    buffer_ += text;
    return *this;
  }
  ChunkedOutput& operator+=(char c) {
    buffer_ += c;
    return *this;
  }
  void append(std::size_t count, char c) { buffer_.append(count, c); }
  void AppendNumber(std::int32_t number);
  // Called between nodes.
  void MaybeFlush() {
    if (buffer_.size() >= kChunk) {
      Flush();
    }
  }
  void Flush();

 private:
  static constexpr std::size_t kChunk = 1 << 16;
  std::ostream& out_;
  std::string buffer_;
};

// The position a tree line shows in front of a node's text, or none for a node that is no hit.
using HitPositionOf = std::function<std::optional<host::FindRange>(const Node& node)>;

// A hit of the code (tag "Code"): the range its key holds.
std::optional<host::FindRange> CodeHitPosition(const Node& node);

// Writes a node's text (of a hit or another node) to a tree line; none writes it as it is.
using NodeTextWriter = void (*)(ChunkedOutput& out, std::string_view text, bool hit);

// The tree as the tool window shows it, one node a line, indented two spaces a level; a hit's
// line starts with its line and column ("12:5: "), the position the window selects.
void WriteTreeText(const ResultTree& tree, std::ostream& out,
                   const HitPositionOf& positionOf = &CodeHitPosition,
                   NodeTextWriter writeText = nullptr);
std::string TreeText(const ResultTree& tree);

}  // namespace tessaly::search
