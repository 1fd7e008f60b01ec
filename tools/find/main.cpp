#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define TESSALY_ISATTY _isatty
#else
#include <unistd.h>
#define TESSALY_ISATTY isatty
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifndef _WIN32
#include "office/module_document_reader.h"
#endif
#include "tools/find/find_tool.h"

namespace {

#ifdef _WIN32
// The arguments after the program name in UTF-8: argv holds them in the ANSI code page, which
// cannot hold every name and search text.
std::vector<std::string> Arguments(int /*argc*/, char** /*argv*/) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return arguments;
  }
  for (int i = 1; i < count; ++i) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(utf8.size() - 1);  // the terminating zero
    arguments.push_back(std::move(utf8));
  }
  LocalFree(wide);
  return arguments;
}
#else
std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

// Where the module of the reader of Office documents is looked for: beside the program (as in
// the build tree), then where it is installed relative to the program. The program's directory
// is the kernel's word, never PATH, the working directory or the environment, so that no file
// put there can make the finder load other code.
std::vector<std::filesystem::path> ReaderModuleDirectories() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) {
    return {};
  }
  const std::filesystem::path directory = program.parent_path();
  return {directory, directory / TESSALY_READER_DIRECTORY_FROM_PROGRAM};
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
#if defined(__GLIBC__)
  // Each loading thread grows a heap of its own. Growing it 16 MB at a time rather than a page
  // or so saves hundreds of calls that change the process's mappings, during which every other
  // thread that touches a new page waits.
  mallopt(M_TOP_PAD, 16 << 20);
#endif
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);  // the finder writes UTF-8
#endif
  const std::vector<std::string> arguments = Arguments(argc, argv);
  tessaly::tools::Console console;
  console.outIsTerminal = TESSALY_ISATTY(1) != 0;
  const char* noColor = std::getenv("NO_COLOR");
  console.noColor = noColor != nullptr && *noColor != '\0';
  try {
    // The results stay as they are at the end: the process ends without taking them apart.
    tessaly::tools::FindResults results;
#ifdef _WIN32
    const int status = tessaly::tools::FindMain(arguments, std::cout, std::cerr, console, &results);
#else
    const int status = tessaly::tools::FindMain(
        arguments, std::cout, std::cerr, console, &results,
        std::make_unique<tessaly::office::ModuleDocumentReader>(ReaderModuleDirectories()));
#endif
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(status);
  } catch (const std::exception& e) {
    std::cerr << "tessaly-find: " << e.what() << '\n';
    return tessaly::tools::kError;
  }
}
