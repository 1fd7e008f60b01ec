#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly::host::memory {

struct FindOptions {
  bool wholeWord = false;
  bool matchCase = false;
  bool patternSearch = false;

  friend bool operator==(const FindOptions&, const FindOptions&) = default;
};

// A match inside one line, as byte offsets [begin, end) into the line's UTF-8 text.
struct LineMatch {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A search target prepared once for one search and then run line by line. Matches never cross
// a line. Throws HostError for a target the options cannot search.
class LineSearcher {
 public:
  LineSearcher(std::string target, FindOptions options);

  // The leftmost match that begins at or after byte `from` and ends at or before byte `limit`.
  std::optional<LineMatch> Search(std::string_view line, std::size_t from, std::size_t limit) const;

  const std::string& Target() const { return target_; }
  const FindOptions& Options() const { return options_; }

 private:
  std::optional<LineMatch> SearchLiteral(std::string_view line, std::size_t from,
                                         std::size_t limit) const;

  std::string target_;
  FindOptions options_;
  std::string foldedTarget_;
};

// Letter case folded to lower case, for ASCII and the Latin-1 letters (U+00C0..U+00DE without
// U+00D7). Other bytes are kept as they are; the length never changes.
std::string FoldCase(std::string_view text);

}  // namespace tessaly::host::memory
