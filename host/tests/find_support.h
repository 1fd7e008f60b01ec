#pragma once

// Helpers shared by the tests of the in-memory IDE's Find.

#include <memory>
#include <string>
#include <vector>

#include "host/ide.h"

namespace tessaly::host::memory {

// The code module of Module1 in Project1 (the OneModule fixture), reached as the IDE's callers
// reach it.
inline std::shared_ptr<CodeModule> Module1(VBE& vbe) {
  return vbe.VBProjects()->Item("Project1")->VBComponents()->Item("Module1")->CodeModule();
}

// Every match of target, found as the search finds them: from the start of the module, then again
// one column to the right of each match's start.
inline std::vector<FindRange> AllMatches(CodeModule& module, const std::string& target,
                                         bool wholeWord, bool matchCase, bool patternSearch) {
  std::vector<FindRange> hits;
  FindRange range;
  while (module.Find(target, range, wholeWord, matchCase, patternSearch)) {
    hits.push_back(range);
    range = FindRange{range.startLine, range.startColumn + 1, -1, -1};
  }
  return hits;
}

}  // namespace tessaly::host::memory
