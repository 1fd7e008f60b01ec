#include "code/code_filter.h"

namespace tessaly::code {

CodeFilter::CodeFilter(const LineSearcher& searcher) {
  const Pattern& pattern = searcher.Compiled();
  if (const std::string run = pattern.LongestPlainRun(); !run.empty()) {
    never_ = run.find_first_of("\r\n") != std::string::npos;
    run_.emplace(run, !pattern.MatchCase());
    return;
  }
  if (const std::optional<RequiredBytes> required = pattern.RequiredBytes()) {
    if (required->followedBy) {
      pair_.emplace(required->bytes, *required->followedBy);
    } else {
      bytes_.emplace(required->bytes);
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
