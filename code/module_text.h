#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::code {

class RunFinder;

// The code of one module held once, as one buffer with the start of every line, so that a line
// is reached in O(1) and searched without copying. Lines are 1-based as in the IDE. The code is
// split at CR LF, bare LF or bare CR; a final line break ends the last line and starts none.
//
// The line index is built on first need: a search passes over most modules without a hit and so
// without ever asking for a line, and the lines that LinesContaining finds are read without it.
// Not for use from several threads at once.
class ModuleText {
 public:
  ModuleText() = default;
  // Takes the code as its buffer.
  explicit ModuleText(std::string code);
  // Shares code held elsewhere: `code` stays valid and unchanged as long as `owner` lives (a
  // loader keeps the code of many modules in one large block).
  ModuleText(std::shared_ptr<const void> owner, std::string_view code)
      : owner_(std::move(owner)), buffer_(code) {}
  // The same with the code's line breaks counted already (CountLineBreakKinds), which saves a
  // pass over the code.
  ModuleText(std::shared_ptr<const void> owner, std::string_view code, std::size_t lfs,
             std::size_t bareCrs)
      : owner_(std::move(owner)), buffer_(code), breaks_(LineBreaks{lfs, bareCrs != 0}) {}

  std::int32_t CountOfLines() const;
  // The code as held: the lines with their breaks.
  std::string_view Code() const { return buffer_; }
  // Whether a CR that is not part of a CR LF ends a line somewhere: if not, every line but
  // perhaps the last ends at an LF.
  bool HasBareCr() const;
  // The count of bare CRs (those that end a line alone) among the bytes from..to-1 of Code().
  std::size_t CountBareCrs(std::size_t from, std::size_t to) const;
  // Line n (1 <= n <= CountOfLines()), without its line break.
  std::string_view Line(std::int32_t n) const;
  // Whether line n holds ASCII only, so that its columns are its bytes.
  bool IsAsciiLine(std::int32_t n) const;
  // Lines start .. start+count-1 joined by CR LF. Throws base::Error outside the module.
  std::string Lines(std::int32_t start, std::int32_t count) const;

  // The numbers of the lines that may contain `run` (not empty), in order: every line that does,
  // and possibly a line whose break the run spans. With ignoreAsciiCase, ASCII letters match in
  // either case. One pass over the whole buffer, for passing over lines that cannot match.
  std::vector<std::int32_t> LinesContaining(std::string_view run, bool ignoreAsciiCase) const;
  // The same with the run's finder made already.
  std::vector<std::int32_t> LinesContaining(const RunFinder& finder) const;
  // The numbers of the lines that hold at least one of the bytes marked (no line break), in
  // order.
  std::vector<std::int32_t> LinesWithAnyOf(const std::array<bool, 256>& bytes) const;
  // The numbers of the lines that hold a byte marked in `first` right before one marked in
  // `second`, in order; neither may mark a line break.
  std::vector<std::int32_t> LinesWithPair(const std::array<bool, 256>& first,
                                          const std::array<bool, 256>& second) const;

  // The LFs of a text, and whether it holds a bare CR.
  struct LineBreaks {
    std::size_t lfs = 0;
    bool bareCr = false;
  };

 private:
  // A line whose start LinesContaining found.
  struct KnownLine {
    std::int32_t number;
    std::uint32_t start;
  };

  // What one pass over the buffer tells of its line breaks, found on the first call.
  const LineBreaks& Breaks() const;
  // Where each line starts, found from buffer_ on the first call; a line ends with the line
  // break before the next start or at the end.
  const std::vector<std::uint32_t>& Starts() const;
  static std::vector<std::uint32_t> SplitLines(std::string_view text, bool bareCr,
                                               std::int32_t lines);
  // The lines that hold a place that next(from) finds (the first at or after from, npos when
  // there is none), in order, looked for from each line's start on and never again in a line
  // already found.
  template <typename NextPlace>
  std::vector<std::int32_t> LinesWhere(NextPlace next) const;
  // LinesWhere for a text whose lines all end at an LF, from the first place on: numbers the
  // lines by counting the LFs before each place, and remembers where they start, instead of
  // splitting the text.
  template <typename NextPlace>
  std::vector<std::int32_t> LinesWhereCounted(NextPlace next, std::size_t first) const;

  std::shared_ptr<const void> owner_;  // what keeps buffer_ valid
  std::string_view buffer_;
  mutable std::optional<LineBreaks> breaks_;
  mutable std::optional<std::vector<std::uint32_t>> starts_;
  // The lines the last LinesContaining found, by number, while starts_ is not built.
  mutable std::vector<KnownLine> known_;
  mutable std::size_t nextKnown_ = 0;  // in known_: after the line Line gave last
};

}  // namespace tessaly::code
