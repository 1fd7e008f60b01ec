#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/find/arguments.h"

namespace tessaly::tools {

// Exit statuses, as grep has them.
constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kError = 2;
// With --baseline, as a CI gate: failure when there are hits the baseline does not hold.
constexpr int kNoNewHits = 0;
constexpr int kNewHits = 1;

// What the program knows of where it runs.
struct Console {
  bool outIsTerminal = false;  // standard output is a terminal
  bool noColor = false;        // NO_COLOR is set and not empty
};

// Loads the projects, runs the tool window's search over them into a result tree of its own, and
// prints the tree to out. Warnings and errors go to err, each line
// beginning with "tessaly-find: ". A file given that cannot be loaded is an error, but the
// others are still searched. With an export directory it searches nothing: it writes the
// modules of the documents (ExportDocuments) and returns kFound, or kError when a file could not
// be loaded or written.
int RunFind(const FindArguments& arguments, std::ostream& out, std::ostream& err,
            const Console& console = {});

// The whole program: the arguments after the program name, then RunFind.
int FindMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const Console& console = {});

}  // namespace tessaly::tools
