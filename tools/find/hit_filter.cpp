#include "tools/find/hit_filter.h"

#include <array>
#include <string_view>

#include "search/keys.h"
#include "search/tables.h"

namespace tessaly::tools {

namespace {

constexpr const char* kNothingFound = "Search String Not Found";
constexpr const char* kHitsFound = " hits found.";

bool IsHit(const search::Node& node) {
  return node.Tag() == search::kTagCode;
}

search::Node& CopyNode(search::ResultTree& to, search::Node& parent, const search::Node& node) {
  search::Node& copy = to.Add(parent, search::Relationship::Child,
                              node.HasKey() ? std::optional<std::string>(node.Key()) : std::nullopt,
                              node.Text(), node.Image());
  copy.SetTag(node.Tag());
  if (node.ForeColor()) {
    copy.SetForeColor(*node.ForeColor());
  }
  return copy;
}

// A child of a component node to copy: a kept hit, or a procedure with the hits it keeps. Each
// hit is tested once, in the tree's order.
struct KeptChild {
  const search::Node* node;
  std::vector<const search::Node*> hits;  // of a procedure
};

std::vector<KeptChild> KeptChildren(const search::Node* component, const HitTest& keep) {
  std::vector<KeptChild> kept;
  for (const search::Node* child = component != nullptr ? component->Child() : nullptr;
       child != nullptr; child = child->Next()) {
    if (IsHit(*child)) {
      if (keep(*child)) {
        kept.push_back({child, {}});
      }
      continue;
    }
    KeptChild procedure{child, {}};
    for (const search::Node* hit = child->Child(); hit != nullptr; hit = hit->Next()) {
      if (IsHit(*hit) && keep(*hit)) {
        procedure.hits.push_back(hit);
      }
    }
    if (!procedure.hits.empty()) {
      kept.push_back(std::move(procedure));
    }
  }
  return kept;
}

}  // namespace

std::int32_t CopyHits(search::ResultTree& from, host::memory::MemoryVbe& vbe, const HitTest& keep,
                      const ExtraHits& extras, search::ResultTree& to) {
  std::int32_t hits = 0;
  std::string projectImage;
  for (const auto& project : vbe.Projects()->All()) {
    const std::string& projectName = project->StoredName();
    search::Node* projectNode = nullptr;
    std::array<search::Node*, search::kGroupNames.size()> groups{};
    for (const auto& component : project->Components()->All()) {
      const auto type = search::LookUpComponentType(component->Type());
      if (!type || !component->Module()) {
        continue;
      }
      const std::string componentKey = search::ComponentKey(projectName, component->StoredName());
      const std::vector<KeptChild> kept = KeptChildren(from.Find(componentKey), keep);
      const std::vector<ExtraHit> extra =
          extras ? extras(*project, *component) : std::vector<ExtraHit>{};
      if (kept.empty() && extra.empty()) {
        continue;
      }
      if (projectNode == nullptr) {
        if (const search::Node* original = from.Find(search::ProjectKey(projectName))) {
          projectImage = original->Image();
        } else if (const auto image = search::LookUpProjectImage(project->Type())) {
          projectImage = std::string(*image);
        }
        projectNode = &to.Add(search::ProjectKey(projectName), projectName, projectImage);
      }
      search::Node*& group = groups[static_cast<std::size_t>(type->groupIndex)];
      if (group == nullptr) {
        group =
            &to.Add(*projectNode, search::Relationship::Child,
                    search::GroupKey(projectName, type->groupIndex),
                    std::string(search::kGroupNames[static_cast<std::size_t>(type->groupIndex)]),
                    std::string(search::kImageClose));
        group->SetTag(std::string(search::kTagGroup));
      }
      search::Node& componentNode = to.Add(*group, search::Relationship::Child, componentKey,
                                           component->StoredName(), std::string(type->image));
      const std::string* lastText = nullptr;
      search::SharedText shared;
      for (const ExtraHit& hit : extra) {
        if (hit.text.get() != lastText) {
          lastText = hit.text.get();
          shared = to.KeepText(*hit.text);
        }
        to.Add(componentNode, search::Relationship::Child, hit.key, shared, hit.image)
            .SetTag(hit.tag);
        ++hits;
      }
      for (const KeptChild& child : kept) {
        search::Node& copy = CopyNode(to, componentNode, *child.node);
        if (IsHit(*child.node)) {
          ++hits;
          continue;
        }
        for (const search::Node* hit : child.hits) {
          CopyNode(to, copy, *hit);
          ++hits;
        }
      }
    }
  }
  if (to.Root() == nullptr) {
    to.Add(std::nullopt, kNothingFound, std::string(search::kImageInfo));
  } else {
    to.Add(*to.Root(), search::Relationship::First, std::nullopt, std::to_string(hits) + kHitsFound,
           std::string(search::kImageInfo));
  }
  return hits;
}

}  // namespace tessaly::tools
