#include "tools/find/hit_places.h"

#include <utility>

#include "host/files/paths.h"
#include "search/tables.h"

namespace tessaly::tools {

namespace fs = std::filesystem;

bool IsDesignerHit(const search::Node& node) {
  return node.Tag() == search::kTagDesigner;
}

bool IsHitNode(const search::Node& node) {
  return node.Tag() == search::kTagCode || IsDesignerHit(node);
}

HitLocator::HitLocator(const FoundHits& found, const host::files::ComponentSources& sources,
                       const std::vector<host::files::LoadedDocument>& documents,
                       fs::path workingDirectory)
    : found_(found),
      sources_(sources),
      documents_(documents),
      workingDirectory_(std::move(workingDirectory)) {}

void HitLocator::LookUp(const search::Node& hit) {
  const FoundComponent* component = found_.ComponentOf(hit);
  if (component == last_) {
    return;
  }
  last_ = component;
  lastSource_ = nullptr;
  lastPath_.clear();
  if (component == nullptr || component->component == nullptr) {
    return;
  }
  lastSource_ = sources_.Find(component->component);
  if (lastSource_ != nullptr) {
    lastPath_ = DisplayPath(lastSource_->file);
    return;
  }
  for (const host::files::LoadedDocument& document : documents_) {
    if (document.projectName == component->project) {
      lastPath_ = DisplayPath(document.file);
      break;
    }
  }
}

host::memory::MemoryComponent* HitLocator::Component(const search::Node& hit) {
  LookUp(hit);
  return last_ != nullptr ? last_->component : nullptr;
}

HitPlace HitLocator::Locate(const search::Node& hit) {
  LookUp(hit);
  HitPlace place;
  place.key = found_.FieldsOf(hit);
  place.path = lastPath_;
  if (IsDesignerHit(hit)) {
    place.fileLine = place.fileEndLine = place.key.position.startLine;
  } else if (lastSource_ != nullptr) {
    place.fileLine = lastSource_->lines.FileLine(place.key.position.startLine);
    place.fileEndLine = lastSource_->lines.FileLine(place.key.position.endLine);
  } else {
    place.linesInFile = false;
    place.fileLine = place.key.position.startLine;
    place.fileEndLine = place.key.position.endLine;
  }
  return place;
}

std::string HitLocator::DisplayPath(const fs::path& file) const {
  const fs::path normal = file.lexically_normal();
  if (normal.is_absolute() && !workingDirectory_.empty()) {
    const fs::path relative = normal.lexically_relative(workingDirectory_);
    if (!relative.empty() && *relative.begin() != "..") {
      return host::files::Utf8Of(relative);
    }
  }
  return host::files::Utf8Of(normal);
}

}  // namespace tessaly::tools
