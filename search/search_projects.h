#pragma once

// The search over every code module of every loaded project, filling the result tree.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "code/find_options.h"
#include "host/ide.h"
#include "host/platform.h"
#include "host/tasks.h"
#include "search/result_tree.h"

namespace tessaly::search {

// How one search runs: the three options of the IDE's Find, and whether the hits of a component
// are grouped under their procedures.
struct SearchOptions {
  code::FindOptions find;
  bool showProcedures = false;

  friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

// The most hits one search puts into the tree, unless told otherwise: far more than anyone reads,
// few enough that neither the memory nor the time of a search can run away.
constexpr std::int32_t kDefaultHitLimit = 1'000'000;

// How a search runs besides its options.
struct SearchLimits {
  // The search stops before the hit after this many (at least 1), keeping the hits found.
  std::int32_t hitLimit = kDefaultHitLimit;
  // Runs the search of the modules, one task a module, when it has more than one worker; the
  // tree is still filled in order on the calling thread, the same as without. None: every
  // module is searched on the calling thread as the tree is filled, as inside the IDE.
  host::TaskRunner* tasks = nullptr;
};

// What one search found.
struct SearchOutcome {
  std::int32_t hits = 0;
  // The search stopped at the hit limit: there is at least one hit more than the tree holds.
  bool limitReached = false;
};

// The summary text of a search that stopped at its limit of hits.
std::string LimitSummary(std::int32_t hits);

// The options as the search runs with them. The IDE refuses Match Case together with pattern
// search; its own Find dialog greys Match Case out while pattern matching is on. So pattern
// search ignores the Match Case option.
code::FindOptions SearchedFindOptions(code::FindOptions find);

// One search, in two steps around the caller's own part (the tool window puts the text into its
// search history between them and gives the tree the focus after the walk):
//
//   ProjectSearch search(text, tree, platform);  // clears the tree; an empty text beeps
//   if (search.Started()) {                      // otherwise the busy pointer now shows
//     ...                                        // (the window's history update)
//     search.Run(options, vbe);                  // the walk, then the summary node first
//     ...                                        // (the window focuses the tree)
//   }                                            // the default pointer comes back with search
//
// The caller hands down everything the search reads, and the search calls nothing of its caller.
class ProjectSearch {
 public:
  // Clears tree; an empty text then only beeps, and the search is not started. Any other text
  // (spaces too) starts it: the busy pointer shows until this object ends, on every path.
  ProjectSearch(std::string text, ResultTree& tree, host::Platform& platform);
  ProjectSearch(const ProjectSearch&) = delete;
  ProjectSearch& operator=(const ProjectSearch&) = delete;
  ~ProjectSearch();

  bool Started() const { return busy_.has_value(); }

  // Called once: searches every code module of every project of vbe, in the host's order (match
  // case gives way to pattern search, as in the IDE's Find dialog), and fills the tree:
  // the summary node first, then one branch per project with hits (project, group, component,
  // optionally procedure, hit nodes). A search that was not started adds nothing and finds
  // nothing. A failing host call ends the search and travels to the caller as base::Error with its
  // description; the tree then holds the nodes made so far and no summary node. Two loaded
  // projects with the same name cannot be told apart by their keys: the search then throws
  // base::Error naming the project before it adds any node. A missing vbe is the IDE's "object not
  // set". Past limits.hitLimit hits the walk stops and the summary says so (LimitSummary).
  SearchOutcome Run(const SearchOptions& options, const std::shared_ptr<host::VBE>& vbe,
                    const SearchLimits& limits = {});

 private:
  std::string text_;
  ResultTree& tree_;
  std::optional<host::BusyPointer> busy_;
};

}  // namespace tessaly::search
