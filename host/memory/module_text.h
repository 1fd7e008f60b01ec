#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly::host::memory {

// The code of one module held once, as one buffer with the start of every line, so that a line
// is reached in O(1) and searched without copying. Lines are 1-based as in the IDE. The code is
// split at CR LF, bare LF or bare CR; a final line break ends the last line and starts none.
//
// The line index is built on first need: a search passes over most modules without a hit and so
// without ever asking for a line. Not for use from several threads at once.
class ModuleText {
 public:
  ModuleText() = default;
  // Takes the code as its buffer.
  explicit ModuleText(std::string code) : buffer_(std::move(code)) {}

  std::int32_t CountOfLines() const { return static_cast<std::int32_t>(Starts().size()); }
  // Line n (1 <= n <= CountOfLines()), without its line break.
  std::string_view Line(std::int32_t n) const;
  // Whether line n holds ASCII only, so that its columns are its bytes.
  bool IsAsciiLine(std::int32_t n) const;
  // Lines start .. start+count-1 joined by CR LF. Throws HostError outside the module.
  std::string Lines(std::int32_t start, std::int32_t count) const;

  // The numbers of the lines that may contain `run` (not empty), in order: every line that does,
  // and possibly a line whose break the run spans. With ignoreAsciiCase, ASCII letters match in
  // either case. One pass over the whole buffer, for passing over lines that cannot match.
  std::vector<std::int32_t> LinesContaining(std::string_view run, bool ignoreAsciiCase) const;

 private:
  // Where each line starts, found from buffer_ on the first call; a line ends with the line
  // break before the next start or at the end.
  const std::vector<std::uint32_t>& Starts() const;
  static std::vector<std::uint32_t> SplitLines(std::string_view text);

  std::string buffer_;
  mutable std::optional<std::vector<std::uint32_t>> starts_;
};

}  // namespace tessaly::host::memory
