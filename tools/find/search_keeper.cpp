#include "tools/find/search_keeper.h"

#include <cstring>
#include <vector>

#include "code/candidate_lines.h"
#include "code/procedures.h"
#include "code/utf8.h"

namespace tessaly::tools {

namespace hf = host::files;

namespace {

// The procedures of the candidate lines of a module's code, read from the code as the file holds
// it (with its line breaks counted already) and named in UTF-8: decoded by `decoder` when one is
// given. The reading looks at ASCII bytes alone (keywords, blanks, "_", ":", quotes and line
// breaks), which a code page that keeps ASCII leaves in place.
std::vector<code::ProcedureSpan> ProceduresOf(std::string_view code,
                                              const code::CandidateLinesSeen& seen,
                                              hf::TextDecoder* decoder) {
  // Only the lines kept are ever asked about: the reading may stop after the last of them.
  std::vector<code::ProcedureSpan> spans = code::ParseProcedures(
      code::ModuleText(nullptr, code, seen.breaks.lfs, seen.breaks.bareCrs), seen.lastLineEnd);
  if (decoder != nullptr) {
    for (code::ProcedureSpan& span : spans) {
      if (!code::IsAscii(span.name)) {
        span.name = decoder->Decode(span.name);
      }
    }
  }
  return spans;
}

}  // namespace

SearchKeeper::SearchKeeper(const code::LineSearcher& search, const std::string& encoding,
                           Options options)
    : codePage_(encoding),
      utf8Filter_(search),
      codePageFilter_(search, codePage_.HighCharacters()),
      options_(options) {}

const code::CodeFilter& SearchKeeper::FilterFor(const hf::ModuleCode& module) const {
  // A decoder with characters for the bytes above ASCII is the one of the files' code page.
  return !module.Decoded() && module.Decoder().HighCharacters() != nullptr ? codePageFilter_
                                                                           : utf8Filter_;
}

hf::KeptCode SearchKeeper::Keep(hf::ModuleCode& module) const {
  const code::CodeFilter& filter = FilterFor(module);
  const std::string_view withAttributes = module.WithAttributes();
  // Where the filter first finds something: the writing of the candidate lines starts there.
  std::size_t first = filter.Find(withAttributes, 0);
  // What the filter does not find with the member Attribute lines is not in the code without
  // them (it finds nothing across a line break): then they need not be looked for, unless they
  // may hold bytes the code page does not define, which are counted in the code without them.
  const bool passedOver =
      first == std::string_view::npos &&
      (module.Decoded() || module.Decoder().CountUndefined(withAttributes) == 0);
  std::string_view code = withAttributes;
  if (!passedOver) {
    code = module.Code();
    if (code.data() != withAttributes.data()) {
      first = filter.Find(code, 0);
    }
  }
  const bool mayHold = first != std::string_view::npos;
  if (mayHold && !(options_.candidateLinesOnly && filter.FindsFew())) {
    return hf::KeepAll(module);
  }
  // What the code holds that the code page does not define is told as if it were all decoded.
  if (!module.Decoded() && !passedOver) {
    module.CountReplaced(module.Decoder().CountUndefined(code));
  }
  if (!mayHold) {
    return hf::KeptCode{};  // no match can be in it: nothing of it is decoded or kept
  }
  return KeepCandidateLines(module, code, filter, first);
}

hf::KeptCode SearchKeeper::KeepCandidateLines(hf::ModuleCode& module, std::string_view code,
                                              const code::CodeFilter& filter,
                                              std::size_t first) const {
  const bool decoded = module.Decoded();
  hf::TextDecoder& decoder = module.Decoder();
  hf::CodeStore& store = module.Store();
  char* const out = store.Reserve(code.size() * (decoded ? 1 : hf::TextDecoder::kMostBytesPerByte));
  code::CandidateLinesSeen seen;
  const char* const end = code::WriteCandidateLines(
      code, filter, first, out,
      [&](std::string_view piece, char* at) {
        if (decoded) {
          std::memcpy(at, piece.data(), piece.size());
          return at + piece.size();
        }
        return at + decoder.DecodeInto(piece, at);
      },
      &seen);
  hf::KeptCode kept{store.Commit(static_cast<std::size_t>(end - out)), std::nullopt};
  if (options_.procedures) {
    kept.procedures = ProceduresOf(code, seen, decoded ? nullptr : &decoder);
  }
  return kept;
}

}  // namespace tessaly::tools
