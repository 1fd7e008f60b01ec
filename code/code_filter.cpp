#include "code/code_filter.h"

#include "code/utf8.h"

namespace tessaly::code {

namespace {

bool TakesHighBytes(const ByteClass& bytes) {
  for (std::size_t b = 0x80; b < bytes.size(); ++b) {
    if (bytes[b]) {
      return true;
    }
  }
  return false;
}

}  // namespace

CodeFilter::CodeFilter(const LineSearcher& searcher,
                       const std::array<char32_t, 128>* highCharacters) {
  const Pattern& pattern = searcher.Compiled();
  if (const std::string run = pattern.LongestPlainRun(); !run.empty()) {
    never_ = run.find_first_of("\r\n") != std::string::npos;
    run_.emplace(run, !pattern.MatchCase());
    few_ = true;
    return;
  }
  // A target that is no well-formed UTF-8 is matched byte for byte (with Match Case), also
  // against a part of a character: then every byte above ASCII may hold a match.
  if (!IsValidUtf8(searcher.Target())) {
    highCharacters = nullptr;
  }
  if (const std::optional<RequiredBytes> required = pattern.RequiredBytes(highCharacters)) {
    if (required->followedBy) {
      pair_.emplace(required->bytes, *required->followedBy);
      few_ = !TakesHighBytes(required->bytes) && !TakesHighBytes(*required->followedBy);
    } else {
      bytes_.emplace(required->bytes);
      few_ = !TakesHighBytes(required->bytes);
    }
  }
}

std::size_t CodeFilter::Find(std::string_view code, std::size_t from) const {
  if (never_) {
    return std::string_view::npos;
  }
  if (run_) {
    return run_->Find(code, from);
  }
  if (pair_) {
    return pair_->Find(code, from);
  }
  if (bytes_) {
    return bytes_->Find(code, from);
  }
  return code.find_first_not_of("\r\n", from);
}

}  // namespace tessaly::code
