#pragma once

// Where the code of a module can hold a match of a search, told from the code's bytes before
// they are decoded, so that a program that runs one search need not decode and keep the code
// that cannot.

#include <array>
#include <optional>
#include <string_view>

#include "code/byte_scan.h"
#include "code/line_search.h"
#include "code/run_finder.h"

namespace tessaly::code {

// Looks for what every match of the searcher's target holds: its longest run of plain ASCII
// characters, else the bytes of its rarest element or pair of elements (Pattern::RequiredBytes).
// Sound for code in UTF-8 or in a single-byte code page that keeps ASCII: there an ASCII
// character is its own byte, no other byte decodes to one, and every other character is bytes of
// 0x80 and above.
class CodeFilter {
 public:
  // For code in UTF-8; with highCharacters, for code in the single-byte code page whose bytes
  // 0x80 to 0xFF stand for them (Pattern::RequiredBytes).
  explicit CodeFilter(const LineSearcher& searcher,
                      const std::array<char32_t, 128>* highCharacters = nullptr);

  // The offset of a byte at or after `from` that a match may hold, never a line break: npos
  // when no match can begin from `from` on. Every match holds a byte that this finds; a target
  // that requires nothing it can look for (stars and "?" only) takes any byte but a line break.
  std::size_t Find(std::string_view code, std::size_t from) const;
  // False only when no line of the code can hold a match.
  bool MayHold(std::string_view code) const { return Find(code, 0) != std::string_view::npos; }
  // Whether what Find looks for is met in few lines: a run of text, or bytes of ASCII only. Bytes
  // of classes that take every character outside ASCII are met in most lines of text that has
  // such characters.
  bool FindsFew() const { return few_; }

 private:
  bool never_ = false;  // the target holds a line break, which no line does
  bool few_ = false;
  std::optional<RunFinder> run_;
  std::optional<ByteClassFinder> bytes_;
  std::optional<BytePairFinder> pair_;
};

}  // namespace tessaly::code
