#include "tools/find/hit_places.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "host/files/paths.h"
#include "search/tables.h"

namespace tessaly::tools {

namespace fs = std::filesystem;

std::string DesignerHitKey(const std::string& componentKey, std::int32_t line,
                           std::int32_t startColumn, std::int32_t endColumn) {
  return componentKey + "/:" + std::to_string(line) + ":" + std::to_string(startColumn) + ":" +
         std::to_string(endColumn);
}

bool IsDesignerHit(const search::Node& node) {
  return node.Tag() == kTagDesigner;
}

bool IsHitNode(const search::Node& node) {
  return node.Tag() == search::kTagCode || IsDesignerHit(node);
}

namespace {

// What a designer hit's key holds: "key" + P + "/" + C + "/:" + line + ":" + start + ":" + end.
search::HitKeyFields ReadDesignerKey(std::string_view key) {
  search::HitKeyFields fields;
  const std::size_t mark = key.rfind("/:");
  const std::string_view component = key.substr(3, mark - 3);
  const std::size_t slash = component.find('/');
  fields.project = std::string(component.substr(0, slash));
  fields.component = std::string(component.substr(slash + 1));
  std::int32_t numbers[3] = {0, 0, 0};
  std::size_t at = mark + 2;
  for (std::int32_t& number : numbers) {
    const std::size_t end = std::min(key.find(':', at), key.size());
    number = static_cast<std::int32_t>(std::stol(std::string(key.substr(at, end - at))));
    at = end + 1;
  }
  fields.position = host::FindRange{numbers[0], numbers[1], numbers[0], numbers[2]};
  return fields;
}

}  // namespace

search::HitKeyFields HitFieldsOf(const search::Node& hit) {
  return IsDesignerHit(hit) ? ReadDesignerKey(hit.Key()) : search::ReadHitKey(hit.Key());
}

HitLocator::HitLocator(const host::memory::MemoryVbe& vbe,
                       const host::files::ComponentSources& sources,
                       const std::vector<host::files::LoadedDocument>& documents,
                       fs::path workingDirectory)
    : vbe_(vbe),
      sources_(sources),
      documents_(documents),
      workingDirectory_(std::move(workingDirectory)) {}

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
    } else {
      for (const host::files::LoadedDocument& document : documents_) {
        if (document.projectName == project) {
          lastPath_ = DisplayPath(document.file);
          break;
        }
      }
    }
  }
  return lastComponent_;
}

HitPlace HitLocator::Locate(const search::Node& hit) {
  HitPlace place;
  if (IsDesignerHit(hit)) {
    place.key = HitFieldsOf(hit);
    Component(place.key.project, place.key.component);
    place.path = lastPath_;
    place.fileLine = place.fileEndLine = place.key.position.startLine;
    return place;
  }
  place.key = search::ReadHitKey(hit.Key());
  Component(place.key.project, place.key.component);
  place.path = lastPath_;
  if (lastSource_ != nullptr) {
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
