#include "tools/standin/app/project_explorer.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "com/unicode.h"
#include "search/tables.h"

namespace tessaly::standin::app {

ProjectExplorer::ProjectExplorer(HWND parent,
                                 std::shared_ptr<host::memory::MemoryProjects> projects,
                                 bool folders, Opener open)
    : tree_(CreateWindowExW(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"Project",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                                TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                            0, 0, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr)),
      projects_(std::move(projects)),
      folders_(folders),
      open_(std::move(open)) {}

namespace {

// The VBA editor's order of its folders: the document modules' first, then Forms, Modules,
// Class Modules; anything else after them.
int FolderRank(int groupIndex) {
  constexpr int kRanks[] = {4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3};
  return groupIndex >= 0 && groupIndex < 12 ? kRanks[groupIndex] : 12;
}

}  // namespace

void ProjectExplorer::Rebuild() {
  TreeView_DeleteAllItems(tree_);
  entries_.clear();
  entries_.reserve(64);
  const auto insert = [&](HTREEITEM parent, const std::string& text, Entry entry) {
    entries_.push_back(std::move(entry));
    std::wstring wide = com::Widen(text);
    TVINSERTSTRUCTW item{};
    item.hParent = parent;
    item.hInsertAfter = TVI_LAST;
    item.item.mask = TVIF_TEXT | TVIF_PARAM;
    item.item.pszText = wide.data();
    item.item.lParam = static_cast<LPARAM>(entries_.size() - 1);
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  };
  for (const auto& project : projects_->All()) {
    HTREEITEM node = insert(TVI_ROOT, project->StoredName(), Entry{project, {}});
    if (!folders_) {
      for (const auto& component : project->Components()->All()) {
        insert(node, component->StoredName(), Entry{project, component});
      }
      TreeView_Expand(tree_, node, TVE_EXPAND);
      continue;
    }
    // The components by folder, each folder's in the project's order.
    std::vector<std::pair<int, std::shared_ptr<host::memory::MemoryComponent>>> byFolder;
    for (const auto& component : project->Components()->All()) {
      const auto type = search::LookUpComponentType(component->Type());
      byFolder.emplace_back(type ? type->groupIndex : -1, component);
    }
    std::stable_sort(byFolder.begin(), byFolder.end(), [](const auto& a, const auto& b) {
      return FolderRank(a.first) < FolderRank(b.first);
    });
    HTREEITEM folder = nullptr;
    int folderIndex = -2;
    for (const auto& [groupIndex, component] : byFolder) {
      if (groupIndex != folderIndex || folder == nullptr) {
        folderIndex = groupIndex;
        folder =
            insert(node, groupIndex >= 0 ? std::string(search::kGroupNames[groupIndex]) : "Other",
                   Entry{project, {}});
      }
      insert(folder, component->StoredName(), Entry{project, component});
      TreeView_Expand(tree_, folder, TVE_EXPAND);
    }
    TreeView_Expand(tree_, node, TVE_EXPAND);
  }
}

const ProjectExplorer::Entry* ProjectExplorer::EntryOf(HTREEITEM item) const {
  if (item == nullptr) {
    return nullptr;
  }
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  if (SendMessageW(tree_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data)) == FALSE) {
    return nullptr;
  }
  const auto index = static_cast<std::size_t>(data.lParam);
  return index < entries_.size() ? &entries_[index] : nullptr;
}

std::shared_ptr<host::memory::MemoryProject> ProjectExplorer::SelectedProject() const {
  const Entry* entry = EntryOf(TreeView_GetSelection(tree_));
  return entry != nullptr ? entry->project.lock() : nullptr;
}

void ProjectExplorer::OpenSelected() {
  const Entry* entry = EntryOf(TreeView_GetSelection(tree_));
  if (entry == nullptr) {
    return;
  }
  if (const auto component = entry->component.lock()) {
    open_(component);
  }
}

bool ProjectExplorer::Notify(const NMHDR& header) {
  if (header.hwndFrom != tree_) {
    return false;
  }
  if (header.code == NM_DBLCLK || header.code == NM_RETURN) {
    OpenSelected();
    return true;
  }
  if (header.code == TVN_KEYDOWN &&
      reinterpret_cast<const NMTVKEYDOWN&>(header).wVKey == VK_RETURN) {
    OpenSelected();
    return true;
  }
  return false;
}

}  // namespace tessaly::standin::app
