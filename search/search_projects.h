#pragma once

// The search over every code module of every loaded project, handing its hits to a sink.

#include <cstdint>
#include <string>

#include "code/find_options.h"
#include "host/ide.h"
#include "host/tasks.h"
#include "search/hit_sink.h"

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
  // sink still takes the hits in the walk's order on the calling thread, the same as without.
  // None: every module is searched on the calling thread as its hits are handed on, as inside
  // the IDE.
  host::TaskRunner* tasks = nullptr;
};

// The summary text of a search that stopped at its limit of hits.
std::string LimitSummary(std::int32_t hits);
// The summary node's text for what a search found: "Search String Not Found", the hit count
// followed by " hits found.", or LimitSummary.
std::string SummaryOf(const SearchOutcome& outcome);

// The options as the search runs with them. The IDE refuses Match Case together with pattern
// search; its own Find dialog greys Match Case out while pattern matching is on. So pattern
// search ignores the Match Case option.
code::FindOptions SearchedFindOptions(code::FindOptions find);

// One search for text over every code module of every project, in the host's order: each code
// module's Find from its start and again one column to the right of each match's start (match
// case giving way to pattern search, as in the IDE's Find dialog). Every hit goes to sink, each
// with its line and (when the sink asks) its procedure, then End with the outcome. An empty
// text finds nothing and hands the sink nothing. Past limits.hitLimit hits the walk stops: the
// outcome says so, and the hit after the last is not handed on. A failing host call ends the
// search and travels to the caller as base::Error with its description, without End. Two
// projects with the same name cannot be told apart by their keys: the search then throws
// base::Error naming the project before it hands on any hit. The search shows, sounds and stores
// nothing: it reads the host and writes to the sink.
SearchOutcome SearchProjects(host::VBProjects& projects, const std::string& text,
                             const code::FindOptions& find, HitSink& sink,
                             const SearchLimits& limits = {});

}  // namespace tessaly::search
