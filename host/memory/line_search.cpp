#include "host/memory/line_search.h"

#include <algorithm>

#include "host/error.h"

namespace tessaly::host::memory {

namespace {

// Folds the byte at text[i] in place of its context: ASCII letters, and the second byte of a
// two-byte Latin-1 capital (C3 80..9E except C3 97).
inline unsigned char FoldedByte(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c >= 'A' && c <= 'Z') {
    return static_cast<unsigned char>(c + 0x20);
  }
  if (c >= 0x80 && c <= 0x9E && c != 0x97 && i > 0 &&
      static_cast<unsigned char>(text[i - 1]) == 0xC3) {
    return static_cast<unsigned char>(c + 0x20);
  }
  return c;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    folded[i] = static_cast<char>(FoldedByte(text, i));
  }
  return folded;
}

LineSearcher::LineSearcher(std::string target, FindOptions options)
    : target_(std::move(target)), options_(options), foldedTarget_(FoldCase(target_)) {
  if (options_.matchCase && options_.patternSearch) {
    throw HostError("Invalid procedure call or argument");
  }
  if (options_.wholeWord || options_.patternSearch) {
    throw HostError("Whole word and pattern search are not supported yet");
  }
}

std::optional<LineMatch> LineSearcher::Search(std::string_view line, std::size_t from,
                                              std::size_t limit) const {
  if (target_.empty()) {
    return std::nullopt;
  }
  limit = std::min(limit, line.size());
  if (from > limit) {
    return std::nullopt;
  }
  return SearchLiteral(line, from, limit);
}

std::optional<LineMatch> LineSearcher::SearchLiteral(std::string_view line, std::size_t from,
                                                     std::size_t limit) const {
  const std::size_t n = target_.size();
  if (limit - from < n) {
    return std::nullopt;
  }
  const std::string_view window = line.substr(0, limit);
  if (options_.matchCase) {
    const std::size_t at = window.find(target_, from);
    if (at == std::string_view::npos) {
      return std::nullopt;
    }
    return LineMatch{at, at + n};
  }
  const std::size_t last = limit - n;
  for (std::size_t at = from; at <= last; ++at) {
    // A match must not begin in the middle of a character.
    if ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) {
      continue;
    }
    std::size_t k = 0;
    while (k < n && FoldedByte(line, at + k) == static_cast<unsigned char>(foldedTarget_[k])) {
      ++k;
    }
    if (k == n) {
      return LineMatch{at, at + n};
    }
  }
  return std::nullopt;
}

}  // namespace tessaly::host::memory
