#pragma once

// The result tree's context menu: its commands and their captions, in the menu's order.

#include <array>
#include <string_view>

namespace tessaly::finder {

enum class TreeCommand { Copy, CopyAllResults, ExpandAll, CollapseAll };

struct TreeMenuEntry {
  TreeCommand command;
  std::string_view caption;
};

inline constexpr std::array<TreeMenuEntry, 4> kTreeMenu = {{
    {TreeCommand::Copy, "Copy"},
    {TreeCommand::CopyAllResults, "Copy All Results"},
    {TreeCommand::ExpandAll, "Expand All"},
    {TreeCommand::CollapseAll, "Collapse All"},
}};

}  // namespace tessaly::finder
