#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/find_options.h"
#include "code/pattern.h"
#include "code/run_finder.h"

namespace tessaly::code {

// A match inside one line, as byte offsets [begin, end) into the line's UTF-8 text.
struct LineMatch {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Room for the characters of a non-ASCII line and their byte offsets, reused from line to line.
struct SearchScratch {
  std::vector<char32_t> codes;
  std::vector<std::uint32_t> offsets;
};

// A search target prepared once for one search and then run line by line. Matches never cross
// a line. The target is a literal text, or with patternSearch a Like pattern (see Pattern);
// without matchCase letter case is ignored the same way for both (see FoldCase). Whole word
// requires the match to have no word character right before and after it; with a pattern it
// applies to the match the pattern makes. Throws base::Error for options the IDE refuses (match
// case together with pattern search) and for a malformed pattern, before any line is searched.
class LineSearcher {
 public:
  LineSearcher(std::string target, FindOptions options);

  // The leftmost match that begins at or after byte `from` and ends at or before byte `limit`.
  std::optional<LineMatch> Search(std::string_view line, std::size_t from, std::size_t limit) const;
  // The same for a line known to be ASCII or not, which saves looking at every byte.
  std::optional<LineMatch> Search(std::string_view line, std::size_t from, std::size_t limit,
                                  bool ascii) const;
  // The same with room of the caller's: a searcher searched through this alone may be shared by
  // threads.
  std::optional<LineMatch> Search(std::string_view line, std::size_t from, std::size_t limit,
                                  bool ascii, SearchScratch& scratch) const;

  // Text that every line holding a match contains (empty when there is none), for passing over
  // the lines of a whole module at once (ModuleText::LinesContaining); ASCII letters in either
  // case unless RunMatchesCase().
  const std::string& RequiredRun() const { return run_; }
  bool RunMatchesCase() const { return pattern_.MatchCase(); }
  // The finder of RequiredRun(), made once for every module searched; none without a run.
  const RunFinder* RequiredRunFinder() const { return runFinder_ ? &*runFinder_ : nullptr; }
  // Without a required run: bytes that every line holding a match has (see
  // Pattern::RequiredBytes), for passing over lines (ModuleText::LinesWithAnyOf and
  // LinesWithPair). Made when asked: a searcher is kept by every module searched, and the
  // tables are needed once.
  std::optional<code::RequiredBytes> RequiredBytes() const {
    return run_.empty() ? pattern_.RequiredBytes() : std::nullopt;
  }

  const std::string& Target() const { return target_; }
  // The target as compiled, with letter case as the search compares it.
  const Pattern& Compiled() const { return pattern_; }
  const FindOptions& Options() const { return options_; }

 private:
  std::optional<LineMatch> SearchExact(std::string_view line, std::size_t from,
                                       std::size_t limit) const;
  // For a literal ASCII target (literal_): its matches are where its bytes are, since no
  // character outside ASCII folds to one inside it. Whole word looks at the bytes around a
  // match; when one of them is not ASCII, `decided` is false and the line is left to the search
  // of its characters.
  std::optional<LineMatch> SearchLiteral(std::string_view line, std::size_t from, std::size_t limit,
                                         bool& decided) const;

  // Whether a line can hold a match in [from, limit): it must contain the rarest ASCII
  // character that every match holds, in either case when case is ignored.
  bool MayMatch(std::string_view line, std::size_t from, std::size_t limit) const;

  std::string target_;
  FindOptions options_;
  Pattern pattern_;
  std::string run_;
  std::optional<RunFinder> runFinder_;
  std::optional<RunFinder> literal_;  // the whole target, when it is literal and ASCII
  char required_[2] = {0, 0};
  int requiredCount_ = 0;  // 0: no such character, 1 or 2 bytes to look for
  // The room of the Search calls without one of their own.
  mutable SearchScratch scratch_;
};

// Letter case folded the way the search ignores it (see FoldCase in characters.h), character by
// character; the length in bytes never changes.
std::string FoldCase(std::string_view text);

}  // namespace tessaly::code
