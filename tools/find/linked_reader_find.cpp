// The finder reading Office documents with the reader linked into the program: what the tests,
// the benchmark and the Windows build use. Kept apart so that tessaly-find on Linux, which opens
// the reader as a module, links neither this nor the reader.

#include <memory>

#include "office/document_reader.h"
#include "tools/find/find_tool.h"

namespace tessaly::tools {

int RunFind(const FindArguments& arguments, std::ostream& out, std::ostream& err,
            const Console& console, FindResults* results) {
  return RunFind(arguments, out, err, console, results,
                 std::make_unique<office::LinkedDocumentReader>());
}

int FindMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const Console& console, FindResults* results) {
  return FindMain(arguments, out, err, console, results,
                  std::make_unique<office::LinkedDocumentReader>());
}

}  // namespace tessaly::tools
