// The filter that keeps only the code that can hold a match, against the search itself: over
// code in Windows-1252 and in UTF-8, every line that the search finds a match in must be kept as
// it is decoded whole, and every line must keep its number; the procedures read from the bytes
// undecoded must be those of the decoded code. Input: one byte of flags, the target,
// a NUL byte, the code as a file holds it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "code/candidate_lines.h"
#include "code/code_filter.h"
#include "code/line_search.h"
#include "code/module_text.h"
#include "code/procedures.h"
#include "host/files/encoding.h"

namespace {

using tessaly::code::CodeFilter;
using tessaly::code::LineSearcher;
using tessaly::code::ModuleText;
using tessaly::code::ProcedureSpan;
using tessaly::host::files::TextDecoder;

void Check(const LineSearcher& searcher, std::string_view bytes, const char* encoding) {
  TextDecoder decoder(encoding);
  // For Windows-1252, the filter that knows the characters of its bytes above ASCII.
  const CodeFilter filter(searcher, decoder.HighCharacters());
  const ModuleText whole(decoder.Decode(bytes));
  std::string kept(bytes.size() * TextDecoder::kMostBytesPerByte, '\0');
  const char* const end = tessaly::code::WriteCandidateLines(
      bytes, filter, kept.data(),
      [&](std::string_view piece, char* at) { return at + decoder.DecodeInto(piece, at); });
  kept.resize(static_cast<std::size_t>(end - kept.data()));
  const ModuleText candidates(kept);
  const bool mayHold = filter.MayHold(bytes);
  if (candidates.CountOfLines() != whole.CountOfLines()) {
    std::abort();
  }
  for (std::int32_t n = 1; n <= whole.CountOfLines(); ++n) {
    const std::string_view line = whole.Line(n);
    if (searcher.Search(line, 0, line.size()) && (!mayHold || candidates.Line(n) != line)) {
      std::abort();
    }
  }
  // The procedures read from the bytes as they stand, their names decoded, are those of the
  // decoded code.
  std::vector<ProcedureSpan> spans = tessaly::code::ParseProcedures(ModuleText(nullptr, bytes));
  for (ProcedureSpan& span : spans) {
    span.name = decoder.Decode(span.name);
  }
  const std::vector<ProcedureSpan> expected = tessaly::code::ParseProcedures(whole);
  if (spans.size() != expected.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].name != expected[i].name || spans[i].kind != expected[i].kind ||
        spans[i].firstLine != expected[i].firstLine || spans[i].lastLine != expected[i].lastLine) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos || nul > 64) {
    return 0;
  }
  const tessaly::code::FindOptions options{.wholeWord = (data[0] & 1) != 0,
                                           .matchCase = (data[0] & 6) == 2,
                                           .patternSearch = (data[0] & 4) != 0};
  std::optional<LineSearcher> searcher;
  try {
    searcher.emplace(std::string(input.substr(0, nul)), options);
  } catch (const tessaly::base::Error&) {
    return 0;  // a malformed pattern
  }
  const std::string_view code = input.substr(nul + 1);
  Check(*searcher, code, "Windows-1252");
  Check(*searcher, code, "UTF-8");
  return 0;
}
