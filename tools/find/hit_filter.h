#pragma once

// The command-line finder's sinks between the search and the tree it prints: one keeps the
// hits in a part of the line, one adds the hits in form descriptions. Each hands on what it
// keeps or adds to the next sink; the summary of what reaches the tree counts those hits.

#include <optional>
#include <ostream>
#include <string>

#include "code/line_search.h"
#include "code/vb_lexer.h"
#include "host/files/encoding.h"
#include "host/files/source_lines.h"
#include "search/hit_sink.h"
#include "tools/find/arguments.h"

namespace tessaly::tools {

// Hands on the hits that start in the part of the line that filter asks for (not All).
class PartFilter : public search::ForwardingSink {
 public:
  PartFilter(HitFilter filter, search::HitSink& next);

  void BeginComponent(const search::HitComponent& component) override;
  void Add(const search::Hit& hit) override;
  // The hits kept are all the next sink learns of: it is not told of a limit.
  void End(const search::SearchOutcome& outcome) override;

 private:
  code::CodePart wanted_;
  const search::HitComponent* component_ = nullptr;
  // The lexer of the component being searched, made at its first hit: hits come component by
  // component, in line order.
  std::optional<code::ModuleLexer> lexer_;
  bool lexed_ = false;
};

// Hands on, before the code hits of each component, the hits of the search text in the property
// values of its form description, read again from its file. A file that cannot be read is a
// warning on err.
class DesignerHits : public search::ForwardingSink {
 public:
  DesignerHits(const FindArguments& arguments, const host::files::ComponentSources& sources,
               std::ostream& err, search::HitSink& next);

  void BeginComponent(const search::HitComponent& component) override;
  void End(const search::SearchOutcome& outcome) override;

 private:
  code::LineSearcher searcher_;
  host::files::TextDecoder decoder_;
  const host::files::ComponentSources& sources_;
  std::ostream& err_;
};

}  // namespace tessaly::tools
