#pragma once

// Writes the streams of a VBA project as Office stores them (MS-OVBA): for the tests, the fuzz
// seeds, the benchmark and the sample document. Not part of the shipped programs.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "office/project_stream.h"

namespace tessaly::office::testing {

struct ModulePlan {
  std::string name;    // MODULENAME, in the project's code page
  std::string source;  // the source text as stored, in the project's code page
  ModuleKind kind = ModuleKind::Standard;
  std::string streamName;  // UTF-8; the name when empty
  // The name the PROJECT stream gives it (the name when empty), to give it other letter case.
  std::string projectStreamName;
  bool rawChunks = false;      // every full 4096-byte chunk stored raw, not compressed
  bool withoutSource = false;  // only the compiled form: the source offset is the stream's end
};

// A module of that name, source and kind, its other fields as they default.
inline ModulePlan Module(std::string name, std::string source, ModuleKind kind) {
  ModulePlan module;
  module.name = std::move(name);
  module.source = std::move(source);
  module.kind = kind;
  return module;
}

struct ProjectPlan {
  std::string name = "VBAProject";
  std::uint16_t codePage = 1252;
  std::vector<ModulePlan> modules;
  bool lockedForViewing = false;  // GC= says the project is locked for viewing
};

// data in MS-OVBA's Data Encryption (2.4.3.2), as hexadecimal digits, with the seed and project
// key given (the bytes of no meaning are zeros).
std::string EncryptProjectData(std::string_view data, unsigned char seed, unsigned char projectKey);

// A CompressedContainer of data (MS-OVBA 2.4.1): greedy matching inside each 4096-byte chunk;
// a chunk that does not get smaller, or every full chunk with `rawChunks`, is stored raw.
std::string Compress(std::string_view data, bool rawChunks = false);

// The decompressed dir stream of the project, with the records Office writes (a reference,
// doc strings, help file, constants) so that a reader must pass over them.
std::string DirStream(const ProjectPlan& project);

// The PROJECT stream's text, with a [Host Extender Info] and a [Workspace] section.
std::string ProjectStreamText(const ProjectPlan& project);

// A module's stream: a stand-in for its compiled form, then its compressed source.
std::string ModuleStream(const ModulePlan& module);

// The streams of the project's VBA storage and the PROJECT stream beside it, to be put into a
// compound file as they are or changed first.
struct ProjectStreams {
  std::string project;                                   // PROJECT
  std::vector<std::pair<std::string, std::string>> vba;  // VBA/<name> (UTF-8) -> bytes
};
ProjectStreams WriteProjectStreams(const ProjectPlan& project);

}  // namespace tessaly::office::testing
