#pragma once

// What tessaly-find keeps of the code it loads. Its one search is the only reader of the code:
// a module in which the search's filter (code::CodeFilter) finds nothing gets empty code, which
// is neither decoded nor kept; with candidate lines only, of the others only the lines where it
// finds something are decoded and kept, every other line left empty so that each keeps its
// number. The filter looks in the code still undecoded, and before the member Attribute lines
// are taken out: what it does not find with them is not there without them.

#include <string>

#include "code/code_filter.h"
#include "code/line_search.h"
#include "host/files/code_keeper.h"
#include "host/files/encoding.h"

namespace tessaly::tools {

class SearchKeeper : public host::files::CodeKeeper {
 public:
  struct Options {
    // Keep only the lines that may hold a match (a printer that reads no more of a module than
    // the lines of its hits); not where the filter would keep most lines (FindsFew).
    bool candidateLinesOnly = false;
    // With candidateLinesOnly: read the procedures of the module from its code up to its last
    // line kept, so that ProcOfLine answers for the lines kept as it would with all of the code.
    bool procedures = false;
  };

  // search: the search as it runs; encoding: the files' code page, as the loader reads them.
  // Throws std::invalid_argument for a code page that is not known.
  SearchKeeper(const code::LineSearcher& search, const std::string& encoding, Options options);

  host::files::KeptCode Keep(host::files::ModuleCode& module) const override;

 private:
  // The filter for the code as the module holds it: in UTF-8 when decoded (or read as UTF-8),
  // else in the files' code page.
  const code::CodeFilter& FilterFor(const host::files::ModuleCode& module) const;
  host::files::KeptCode KeepCandidateLines(host::files::ModuleCode& module, std::string_view code,
                                           const code::CodeFilter& filter, std::size_t first) const;

  host::files::TextDecoder codePage_;
  code::CodeFilter utf8Filter_;
  code::CodeFilter codePageFilter_;
  Options options_;
};

}  // namespace tessaly::tools
