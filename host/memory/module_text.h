#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::host::memory {

// The code of one module held once, as one buffer with the start of every line, so that a line
// is reached in O(1) and searched without copying. Lines are 1-based as in the IDE.
class ModuleText {
 public:
  ModuleText() = default;
  // Splits at CR LF, bare LF or bare CR; a final line break ends the last line and starts none.
  explicit ModuleText(std::string_view code);

  std::int32_t CountOfLines() const { return static_cast<std::int32_t>(starts_.size()); }
  // Line n (1 <= n <= CountOfLines()), without its line break.
  std::string_view Line(std::int32_t n) const;
  // Whether line n holds ASCII only, so that its columns are its bytes.
  bool IsAsciiLine(std::int32_t n) const { return ascii_[static_cast<std::size_t>(n - 1)] != 0; }
  // Lines start .. start+count-1 joined by CR LF. Throws HostError outside the module.
  std::string Lines(std::int32_t start, std::int32_t count) const;

 private:
  std::string buffer_;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> lengths_;
  std::vector<std::uint8_t> ascii_;
};

}  // namespace tessaly::host::memory
