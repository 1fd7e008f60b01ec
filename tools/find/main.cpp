#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "office/document_reader.h"
#include "tools/find/find_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  tessaly::office::QuietContainerMessages();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  try {
    // The results stay as they are at the end: the process ends without taking them apart.
    tessaly::tools::FindResults results;
    const int status = tessaly::tools::FindMain(arguments, std::cout, std::cerr, &results);
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
  } catch (const std::exception& e) {
    std::cerr << "tessaly-find: " << e.what() << '\n';
    return tessaly::tools::kError;
  }
}
