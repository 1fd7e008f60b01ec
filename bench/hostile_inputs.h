#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::bench {

// An input that once cost far more than it holds, with the finder's arguments that read it.
struct HostileInput {
  std::string label;
  std::vector<std::string> arguments;  // after the program's name
};

// Writes the inputs under dir (or finds them there from before): a document of 25,000 modules,
// a form description of 100,000 nested BeginProperty blocks, a property value of 80 KB and a code
// line of 40 KB each matched at every character, a baseline file of 8 GiB that holds nothing
// (sparse), and many context lines asked for.
std::vector<HostileInput> MakeHostileInputs(const std::filesystem::path& dir);

}  // namespace tessaly::bench
