#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/search_projects.h"

namespace tessaly::tools {

enum class OutputFormat { Tree, Outline, Json, Vimgrep, Count, FilesWithMatches };

// When the tree output is coloured.
enum class ColorMode { Auto, Always, Never };

// Which hits count, by the part of the line that a hit starts in.
enum class HitFilter { All, Code, Comments, Strings };

// What the command line of tessaly-find asks for.
struct FindArguments {
  search::SearchOptions options;
  std::string encoding = "Windows-1252";
  OutputFormat format = OutputFormat::Tree;
  ColorMode color = ColorMode::Auto;
  HitFilter filter = HitFilter::All;
  int linesBefore = 0;  // context lines of the text output
  int linesAfter = 0;
  bool designers = false;     // also search the property values of form descriptions
  std::string baseline;       // compare with the hits saved in this file; empty: no comparison
  std::string writeBaseline;  // save the hits to this file; empty: nothing saved
  bool help = false;
  std::size_t threads = 0;  // 0: one per core
  std::int32_t maxHits = search::kDefaultHitLimit;
  std::string exportDir;  // with --export: write the documents' modules there, search nothing
  std::string text;
  std::vector<std::string> files;  // .vbp, .vbg and Office documents, in the order given
};

// The most threads --threads takes.
constexpr std::size_t kMostThreads = 1024;

// A command line that cannot be run; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name. Options may come before, between and after the
// operands; "--" ends them. Throws UsageError.
FindArguments ParseArguments(const std::vector<std::string>& arguments);

// The text that --help prints.
std::string UsageText();

}  // namespace tessaly::tools
