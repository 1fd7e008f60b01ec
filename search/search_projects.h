#pragma once

// The search over every code module of every loaded project, filling the result tree.

#include <memory>
#include <string>

#include "host/ide.h"
#include "host/platform.h"
#include "search/result_tree.h"

namespace tessaly::search {

// The four option flags, each on only when its toggle is in state 1.
struct SearchOptions {
  bool wholeWord = false;
  bool matchCase = false;
  bool patternSearch = false;
  bool showProcedures = false;
};

// What the search needs from the window it runs in.
class SearchSite {
 public:
  virtual ~SearchSite() = default;
  // Puts the text at the top of the search history and stores the history.
  virtual void AddToSearchHistory(const std::string& text) = 0;
  // The toggle states, read once per search.
  virtual SearchOptions ReadOptions() = 0;
  // Gives the keyboard focus to the view of the result tree.
  virtual void FocusResults() = 0;
};

// Runs one search for text and fills tree with the outcome: the summary node first, then one
// branch per project with hits (project, group, component, optionally procedure, hit nodes).
// An empty text only clears the tree and beeps. The busy pointer shows while the projects are
// searched and the default one comes back on every path. A failing host call ends the search and
// travels to the caller as HostError with its description; the tree then holds the nodes made so
// far and no summary node. Two loaded projects with the same name cannot be told apart by their
// keys: the search then throws HostError naming the project before it adds any node.
void SearchProjects(const std::string& text, const std::shared_ptr<host::VBE>& vbe,
                    ResultTree& tree, host::Platform& platform, SearchSite& site);

}  // namespace tessaly::search
