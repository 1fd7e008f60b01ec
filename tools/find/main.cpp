#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define TESSALY_ISATTY _isatty
#else
#include <unistd.h>
#define TESSALY_ISATTY isatty
#endif

#include "tools/find/find_tool.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  tessaly::tools::Console console;
  console.outIsTerminal = TESSALY_ISATTY(1) != 0;
  const char* noColor = std::getenv("NO_COLOR");
  console.noColor = noColor != nullptr && *noColor != '\0';
  try {
    return tessaly::tools::FindMain(arguments, std::cout, std::cerr, console);
  } catch (const std::exception& e) {
    std::cerr << "tessaly-find: " << e.what() << '\n';
    return tessaly::tools::kError;
  }
}
