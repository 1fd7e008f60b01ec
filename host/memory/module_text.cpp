#include "host/memory/module_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/error.h"
#include "host/memory/utf8.h"

namespace tessaly::host::memory {

namespace {

// A condition as 1 or 0, for combining conditions without branches.
unsigned char Bit(bool condition) {
  return condition ? 1 : 0;
}

// Whether a CR stands anywhere but right before an LF. A loop without branches, so that the
// compiler can turn it into vector instructions.
bool HasBareCr(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  unsigned char bare = text.back() == '\r' ? 1 : 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    // & rather than &&: both sides are cheap, and no branch keeps the loop vectorisable.
    bare |= Bit(text[i] == '\r') & Bit(text[i + 1] != '\n');
  }
  return bare != 0;
}

// Finds a run of bytes in a text, with ASCII letter case ignored when asked. Positions are looked
// at a block at a time for the run's first and last byte at the right distance, in a plain loop
// without branches that the compiler turns into vector instructions; only a block that holds
// such a pair is checked position by position.
class RunFinder {
 public:
  RunFinder(std::string_view run, bool ignoreAsciiCase) : run_(run) {
    for (std::size_t c = 0; c < kBytes; ++c) {
      const bool capital = c >= 'A' && c <= 'Z';
      fold_[c] = static_cast<unsigned char>(ignoreAsciiCase && capital ? c + ('a' - 'A') : c);
    }
    for (char& c : run_) {
      c = static_cast<char>(fold_[static_cast<unsigned char>(c)]);
    }
    first_ = static_cast<unsigned char>(run_.front());
    last_ = static_cast<unsigned char>(run_.back());
    // A small letter and its capital differ in the bit 0x20 only: with that bit set on the text's
    // byte, both compare equal to the small letter.
    firstCase_ = ignoreAsciiCase && IsSmallLetter(first_) ? 0x20 : 0;
    lastCase_ = ignoreAsciiCase && IsSmallLetter(last_) ? 0x20 : 0;
  }

  // The offset of the first occurrence that begins at or after `from`, or npos.
  std::size_t Find(std::string_view text, std::size_t from) const {
    const std::size_t m = run_.size();
    if (text.size() < m) {
      return std::string_view::npos;
    }
    const std::size_t starts = text.size() - m + 1;  // the positions where the run fits
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Locals, not members, in the loop: the text's bytes could alias the members, which would
    // keep the compiler from vectorising it.
    const unsigned char first = first_;
    const unsigned char last = last_;
    const unsigned char firstCase = firstCase_;
    const unsigned char lastCase = lastCase_;
    std::size_t at = from;
    for (; at + kBlock <= starts; at += kBlock) {
      unsigned char pairs = 0;
      for (std::size_t j = 0; j < kBlock; ++j) {
        pairs |= Bit((bytes[at + j] | firstCase) == first) &
                 Bit((bytes[at + j + m - 1] | lastCase) == last);
      }
      if (pairs != 0) {
        for (std::size_t j = 0; j < kBlock; ++j) {
          if (PairAt(bytes, at + j) && MatchesAt(text, at + j)) {
            return at + j;
          }
        }
      }
    }
    for (; at < starts; ++at) {
      if (MatchesAt(text, at)) {
        return at;
      }
    }
    return std::string_view::npos;
  }

 private:
  static constexpr std::size_t kBytes = 256;
  static constexpr std::size_t kBlock = 64;

  static bool IsSmallLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }

  // Whether the run's first and last byte stand where they would if the run began at `at`.
  bool PairAt(const unsigned char* bytes, std::size_t at) const {
    const auto first = static_cast<unsigned char>(bytes[at] | firstCase_);
    const auto last = static_cast<unsigned char>(bytes[at + run_.size() - 1] | lastCase_);
    return first == first_ && last == last_;
  }

  bool MatchesAt(std::string_view text, std::size_t at) const {
    for (std::size_t i = 0; i < run_.size(); ++i) {
      if (fold_[static_cast<unsigned char>(text[at + i])] != static_cast<unsigned char>(run_[i])) {
        return false;
      }
    }
    return true;
  }

  std::string run_;  // folded
  std::array<unsigned char, kBytes> fold_{};
  unsigned char first_ = 0;
  unsigned char last_ = 0;
  unsigned char firstCase_ = 0;
  unsigned char lastCase_ = 0;
};

}  // namespace

const std::vector<std::uint32_t>& ModuleText::Starts() const {
  if (!starts_) {
    starts_ = SplitLines(buffer_);
  }
  return *starts_;
}

std::vector<std::uint32_t> ModuleText::SplitLines(std::string_view text) {
  std::vector<std::uint32_t> starts;
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (!HasBareCr(text)) {
    // The common case: every line ends at an LF (after a CR or not), found with memchr.
    for (std::size_t begin = 0; begin < size;) {
      starts.push_back(static_cast<std::uint32_t>(begin));
      const void* const lf = std::memchr(data + begin, '\n', size - begin);
      if (lf == nullptr) {
        break;
      }
      begin = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
    }
    return starts;
  }
  for (std::size_t begin = 0; begin < size;) {
    starts.push_back(static_cast<std::uint32_t>(begin));
    std::size_t end = begin;
    while (end < size && data[end] != '\n' && data[end] != '\r') {
      ++end;
    }
    // A line ends at LF, CR LF or a bare CR; a final line break starts no further line.
    if (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') {
      ++end;
    }
    begin = end + 1;
  }
  return starts;
}

std::string_view ModuleText::Line(std::int32_t n) const {
  const std::vector<std::uint32_t>& starts = Starts();
  const auto i = static_cast<std::size_t>(n - 1);
  const std::size_t begin = starts[i];
  std::size_t end = i + 1 < starts.size() ? starts[i + 1] : buffer_.size();
  // Without the break that ends it: LF, CR LF or a bare CR (a CR before an LF is always part of
  // a CR LF); the last line may have none.
  if (end > begin && buffer_[end - 1] == '\n') {
    --end;
  }
  if (end > begin && buffer_[end - 1] == '\r') {
    --end;
  }
  return std::string_view(buffer_.data() + begin, end - begin);
}

bool ModuleText::IsAsciiLine(std::int32_t n) const {
  // Looked at when asked, for the few lines a search looks into, rather than marked for all.
  return IsAscii(Line(n));
}

std::string ModuleText::Lines(std::int32_t start, std::int32_t count) const {
  if (start < 1 || count < 0 || start > CountOfLines() || count > CountOfLines() - start + 1) {
    throw HostError(kInvalidArgument);
  }
  std::string result;
  for (std::int32_t n = start; n < start + count; ++n) {
    if (n > start) {
      result += "\r\n";
    }
    result += Line(n);
  }
  return result;
}

std::vector<std::int32_t> ModuleText::LinesContaining(std::string_view run,
                                                      bool ignoreAsciiCase) const {
  std::vector<std::int32_t> found;
  if (run.empty()) {
    return found;
  }
  const RunFinder finder(run, ignoreAsciiCase);
  std::size_t at = finder.Find(buffer_, 0);
  if (at == std::string_view::npos) {
    return found;  // the lines are not needed, and not split
  }
  const std::vector<std::uint32_t>& starts = Starts();
  auto line = starts.begin();
  while (at != std::string_view::npos) {
    // The line that holds the run: the last one that starts at or before it.
    line = std::prev(std::upper_bound(line, starts.end(), at));
    found.push_back(static_cast<std::int32_t>(line - starts.begin()) + 1);
    // The rest of this line need not be looked at.
    if (std::next(line) == starts.end()) {
      break;
    }
    at = finder.Find(buffer_, *std::next(line));
  }
  return found;
}

}  // namespace tessaly::host::memory
