#pragma once

// The project explorer: a tree of the loaded projects and their components, rebuilt when the
// project collection changes. Double-click or Enter on a component opens its code pane. As the
// VBA editor's, it shows the components in folders: the document modules in their application's
// ("Microsoft Excel Objects", ...), then "Forms", "Modules" and "Class Modules".

#include <functional>
#include <memory>
#include <vector>

// The common controls need the Windows headers first.
// clang-format off
#include "com/win.h"
#include <commctrl.h>
// clang-format on
#include "host/memory/ide.h"

namespace tessaly::standin::app {

class ProjectExplorer {
 public:
  using Opener = std::function<void(const std::shared_ptr<host::memory::MemoryComponent>&)>;

  ProjectExplorer(HWND parent, std::shared_ptr<host::memory::MemoryProjects> projects, bool folders,
                  Opener open);

  HWND Handle() const { return tree_; }
  void Rebuild();
  // The project of the selected node (the project itself or one of its components), or nullptr.
  std::shared_ptr<host::memory::MemoryProject> SelectedProject() const;
  // A WM_NOTIFY from the tree: true when handled.
  bool Notify(const NMHDR& header);

 private:
  struct Entry {
    std::weak_ptr<host::memory::MemoryProject> project;
    std::weak_ptr<host::memory::MemoryComponent> component;  // empty for a project node
  };
  const Entry* EntryOf(HTREEITEM item) const;
  void OpenSelected();

  HWND tree_;
  std::shared_ptr<host::memory::MemoryProjects> projects_;
  bool folders_;
  Opener open_;
  std::vector<Entry> entries_;
};

}  // namespace tessaly::standin::app
