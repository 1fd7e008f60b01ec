#include "tools/find/hit_places.h"

#include <utility>

#include "host/files/paths.h"

namespace tessaly::tools {

namespace fs = std::filesystem;

HitLocator::HitLocator(const host::memory::MemoryVbe& vbe,
                       const host::files::ComponentSources& sources, fs::path workingDirectory)
    : vbe_(vbe), sources_(sources), workingDirectory_(std::move(workingDirectory)) {}

host::memory::MemoryComponent* HitLocator::Component(const std::string& project,
                                                     const std::string& component) {
  if (lastComponent_ != nullptr && project == lastProject_ && component == lastComponentName_) {
    return lastComponent_;
  }
  lastProject_ = project;
  lastComponentName_ = component;
  lastComponent_ = nullptr;
  lastSource_ = nullptr;
  lastPath_.clear();
  const auto found = vbe_.Projects()->Find(project);
  if (found) {
    lastComponent_ = found->Components()->Find(component).get();
  }
  if (lastComponent_ != nullptr) {
    lastSource_ = sources_.Find(lastComponent_);
    if (lastSource_ != nullptr) {
      lastPath_ = DisplayPath(lastSource_->file);
    }
  }
  return lastComponent_;
}

HitPlace HitLocator::Locate(const search::Node& hit) {
  HitPlace place;
  place.key = search::ReadHitKey(hit.Key());
  Component(place.key.project, place.key.component);
  if (lastSource_ != nullptr) {
    place.path = lastPath_;
    place.fileLine = lastSource_->lines.FileLine(place.key.position.startLine);
    place.fileEndLine = lastSource_->lines.FileLine(place.key.position.endLine);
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
