#include "code/module_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/error.h"
#include "code/byte_scan.h"
#include "code/line_breaks.h"
#include "code/run_finder.h"
#include "code/utf8.h"

namespace tessaly::code {

namespace {

#if defined(__SSE2__)
// A bit for each LF among the 16 bytes at data, the lowest for the first byte.
std::uint64_t LfMask16(const char* data) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
  const __m128i mask = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
  return static_cast<unsigned>(_mm_movemask_epi8(mask));
}

#endif

// The LFs of a text, and whether a CR stands anywhere but right before an LF.
ModuleText::LineBreaks ScanLineBreaks(std::string_view text) {
  const LineBreakCounts counts = CountLineBreakKinds(text);
  return ModuleText::LineBreaks{counts.lfs, counts.bareCrs != 0};
}

// Appends the offset after every LF in text to starts, in order.
void AddLineStartsAfterLf(std::string_view text, std::vector<std::uint32_t>& starts) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t at = 0;
#if defined(__SSE2__)
  // 64 bytes at a time: a bit mask of the LFs among them, walked bit by bit. Lines are short,
  // so this is much cheaper than a memchr call per line.
  for (; at + 64 <= size; at += 64) {
    std::uint64_t mask = LfMask16(data + at) | LfMask16(data + at + 16) << 16 |
                         LfMask16(data + at + 32) << 32 | LfMask16(data + at + 48) << 48;
    while (mask != 0) {
      starts.push_back(static_cast<std::uint32_t>(at + std::countr_zero(mask) + 1));
      mask &= mask - 1;  // the lowest bit set, done
    }
  }
#endif
  for (; at < size;) {
    const void* const found = std::memchr(data + at, '\n', size - at);
    if (found == nullptr) {
      break;
    }
    at = static_cast<std::size_t>(static_cast<const char*>(found) - data) + 1;
    starts.push_back(static_cast<std::uint32_t>(at));
  }
}

}  // namespace

ModuleText::ModuleText(std::string code) {
  auto owned = std::make_shared<const std::string>(std::move(code));
  buffer_ = *owned;
  owner_ = std::move(owned);
}

const ModuleText::LineBreaks& ModuleText::Breaks() const {
  if (!breaks_) {
    breaks_ = ScanLineBreaks(buffer_);
  }
  return *breaks_;
}

bool ModuleText::HasBareCr() const {
  return Breaks().bareCr;
}

std::size_t ModuleText::CountBareCrs(std::size_t from, std::size_t to) const {
  std::size_t count = 0;
  if (HasBareCr()) {
    for (std::size_t i = from; i < to; ++i) {
      count += buffer_[i] == '\r' && (i + 1 == buffer_.size() || buffer_[i + 1] != '\n') ? 1 : 0;
    }
  }
  return count;
}

std::int32_t ModuleText::CountOfLines() const {
  if (starts_ || HasBareCr()) {
    return static_cast<std::int32_t>(Starts().size());
  }
  // Every line ends at an LF but perhaps the last.
  const bool unended = !buffer_.empty() && buffer_.back() != '\n';
  return static_cast<std::int32_t>(Breaks().lfs + (unended ? 1 : 0));
}

const std::vector<std::uint32_t>& ModuleText::Starts() const {
  if (!starts_) {
    const bool bareCr = HasBareCr();
    starts_ = SplitLines(buffer_, bareCr, bareCr ? 0 : CountOfLines());
    known_ = {};  // the index answers for every line now
  }
  return *starts_;
}

std::vector<std::uint32_t> ModuleText::SplitLines(std::string_view text, bool bareCr,
                                                  std::int32_t lines) {
  std::vector<std::uint32_t> starts;
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (!bareCr) {
    // The common case: every line ends at an LF (after a CR or not).
    starts.reserve(static_cast<std::size_t>(lines) + 1);
    if (size > 0) {
      starts.push_back(0);
    }
    AddLineStartsAfterLf(text, starts);
    if (!starts.empty() && starts.back() == size) {
      starts.pop_back();  // a final line break starts no further line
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
  if (!starts_ && !known_.empty()) {
    // A search reads the lines found in order: the one after the line read last comes first.
    auto known =
        known_.begin() + static_cast<std::ptrdiff_t>(std::min(nextKnown_, known_.size() - 1));
    if (known->number != n) {
      known = std::lower_bound(
          known_.begin(), known_.end(), n,
          [](const KnownLine& line, std::int32_t number) { return line.number < number; });
    }
    if (known != known_.end() && known->number == n) {
      nextKnown_ = static_cast<std::size_t>(known - known_.begin()) + 1;
      // A line that ends at an LF, or at the end of the buffer.
      const std::size_t begin = known->start;
      const void* const lf = std::memchr(buffer_.data() + begin, '\n', buffer_.size() - begin);
      std::size_t end =
          lf == nullptr ? buffer_.size()
                        : static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data());
      if (end > begin && buffer_[end - 1] == '\r') {
        --end;
      }
      return buffer_.substr(begin, end - begin);
    }
  }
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
    throw base::Error(base::ErrorCode::kInvalidArgument);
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

template <typename NextPlace>
std::vector<std::int32_t> ModuleText::LinesWhere(NextPlace next) const {
  std::vector<std::int32_t> found;
  std::size_t at = next(0);
  if (at == std::string_view::npos) {
    return found;  // the lines are not needed, and not split
  }
  if (!starts_ && !HasBareCr()) {
    return LinesWhereCounted(next, at);
  }
  const std::vector<std::uint32_t>& starts = Starts();
  auto line = starts.begin();
  while (at != std::string_view::npos) {
    // The line that holds the place: the last one that starts at or before it.
    line = std::prev(std::upper_bound(line, starts.end(), at));
    found.push_back(static_cast<std::int32_t>(line - starts.begin()) + 1);
    // The rest of this line need not be looked at.
    if (std::next(line) == starts.end()) {
      break;
    }
    at = next(*std::next(line));
  }
  return found;
}

template <typename NextPlace>
std::vector<std::int32_t> ModuleText::LinesWhereCounted(NextPlace next, std::size_t first) const {
  std::vector<std::int32_t> found;
  known_.clear();
  const char* const data = buffer_.data();
  std::int32_t number = 1;    // the line counted up to
  std::size_t lineStart = 0;  // and where it starts
  for (std::size_t at = first; at != std::string_view::npos; at = next(lineStart)) {
    // The line that holds the place: one further for every LF since the start of the last.
    const std::size_t lfs =
        CountLineBreakKinds(std::string_view(data + lineStart, at - lineStart)).lfs;
    if (lfs > 0) {
      number += static_cast<std::int32_t>(lfs);
      lineStart = at;
      while (data[lineStart - 1] != '\n') {
        --lineStart;
      }
    }
    found.push_back(number);
    known_.push_back(KnownLine{number, static_cast<std::uint32_t>(lineStart)});
    // The rest of this line need not be looked at.
    const void* const lf = std::memchr(data + at, '\n', buffer_.size() - at);
    if (lf == nullptr) {
      break;
    }
    lineStart = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
    ++number;
  }
  return found;
}

std::vector<std::int32_t> ModuleText::LinesWithAnyOf(const ByteClass& bytes) const {
  const ByteClassFinder finder(bytes);
  return LinesWhere([&](std::size_t from) { return finder.Find(buffer_, from); });
}

std::vector<std::int32_t> ModuleText::LinesWithPair(const ByteClass& first,
                                                    const ByteClass& second) const {
  const BytePairFinder finder(first, second);
  return LinesWhere([&](std::size_t from) { return finder.Find(buffer_, from); });
}

std::vector<std::int32_t> ModuleText::LinesContaining(std::string_view run,
                                                      bool ignoreAsciiCase) const {
  if (run.empty()) {
    return {};
  }
  return LinesContaining(RunFinder(run, ignoreAsciiCase));
}

std::vector<std::int32_t> ModuleText::LinesContaining(const RunFinder& finder) const {
  return LinesWhere([&](std::size_t from) { return finder.Find(buffer_, from); });
}

}  // namespace tessaly::code
