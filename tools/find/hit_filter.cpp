#include "tools/find/hit_filter.h"

#include <string_view>
#include <vector>

#include "code/utf8.h"
#include "host/files/file_system.h"
#include "host/files/loader.h"
#include "host/files/paths.h"
#include "host/files/text.h"
#include "host/ide.h"
#include "search/search_projects.h"
#include "tools/find/designer_search.h"
#include "tools/find/found_hits.h"

namespace tessaly::tools {

namespace {

constexpr const char* kPrefix = "tessaly-find: ";

code::CodePart PartOf(HitFilter filter) {
  switch (filter) {
    case HitFilter::Comments:
      return code::CodePart::Comment;
    case HitFilter::Strings:
      return code::CodePart::String;
    case HitFilter::All:
    case HitFilter::Code:
      break;
  }
  return code::CodePart::Code;
}

// Whether a component type has a form description: forms, MDI forms, MSForms and other
// designers, property pages, user controls and user documents.
bool HasDescription(std::int32_t type) {
  switch (type) {
    case host::kMSForm:
    case host::kVBForm:
    case host::kVBMDIForm:
    case host::kPropPage:
    case host::kUserControl:
    case host::kDocObject:
    case host::kActiveXDesigner:
      return true;
    default:
      return false;
  }
}

}  // namespace

PartFilter::PartFilter(HitFilter filter, search::HitSink& next)
    : ForwardingSink(next), wanted_(PartOf(filter)) {}

void PartFilter::BeginComponent(const search::HitComponent& component) {
  component_ = &component;
  lexer_.reset();
  lexed_ = false;
  ForwardingSink::BeginComponent(component);
}

void PartFilter::Add(const search::Hit& hit) {
  if (!lexed_) {
    lexed_ = true;
    host::memory::MemoryComponent* component = MemoryComponentOf(*component_);
    if (component != nullptr && component->Module()) {
      lexer_.emplace(component->Module()->Text());
    }
  }
  if (lexer_ && lexer_->PartAt(hit.range.startLine, hit.range.startColumn) == wanted_) {
    ForwardingSink::Add(hit);
  }
}

void PartFilter::End(const search::SearchOutcome& outcome) {
  ForwardingSink::End(search::SearchOutcome{outcome.hits, false});
}

DesignerHits::DesignerHits(const FindArguments& arguments,
                           const host::files::ComponentSources& sources, std::ostream& err,
                           search::HitSink& next)
    : ForwardingSink(next),
      searcher_(arguments.text, arguments.options.find),
      decoder_(arguments.encoding),
      sources_(sources),
      err_(err) {}

void DesignerHits::BeginComponent(const search::HitComponent& component) {
  ForwardingSink::BeginComponent(component);
  host::memory::MemoryComponent* memory = MemoryComponentOf(component);
  const host::files::ComponentSource* source = memory != nullptr ? sources_.Find(memory) : nullptr;
  if (source == nullptr || !HasDescription(memory->Type())) {
    return;
  }
  std::string bytes;
  std::string error;
  if (!host::files::ReadFileBytes(source->file, host::files::kLargestFile, bytes, error)) {
    err_ << kPrefix << "warning: cannot read " << host::files::Utf8Of(source->file) << ": " << error
         << '\n';
    return;
  }
  std::string_view unmarked = bytes;
  const std::string text =
      code::TakeUtf8Mark(unmarked) ? std::string(unmarked) : decoder_.Decode(bytes);
  for (const DesignerHit& hit : SearchDescription(text, searcher_)) {
    search::FixedHitText hitText(hit.of->shown, {});
    Next().Add(search::Hit{component,
                           host::FindRange{hit.line, hit.startColumn, hit.line, hit.endColumn},
                           hitText, search::HitKind::Designer});
  }
}

void DesignerHits::End(const search::SearchOutcome& outcome) {
  ForwardingSink::End(search::SearchOutcome{outcome.hits, false});
}

}  // namespace tessaly::tools
