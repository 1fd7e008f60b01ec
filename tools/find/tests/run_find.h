#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/find/find_tool.h"

namespace tessaly::tools {

// What one run of the program gave.
struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs tessaly-find with the arguments after its name.
inline Outcome Find(const std::vector<std::string>& arguments, const Console& console = {}) {
  std::ostringstream out;
  std::ostringstream err;
  Outcome run;
  run.status = FindMain(arguments, out, err, console);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace tessaly::tools
