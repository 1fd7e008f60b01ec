#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::office {

// A module as the dir stream describes it (MS-OVBA 2.3.4.2.3.2).
struct DirModule {
  std::string name;         // MODULENAME, in the project's code page
  std::string unicodeName;  // MODULENAMEUNICODE as UTF-8; empty when the record is absent
  std::string streamName;   // MODULESTREAMNAME's Unicode form as UTF-8, else its code-page form
  std::uint32_t textOffset = 0;  // MODULEOFFSET: where the compressed source begins in the stream
  bool procedural = false;       // MODULETYPE 0x0021 (a standard module) rather than 0x0022
  bool readOnly = false;
  bool isPrivate = false;
};

// What the search needs of a decompressed dir stream (MS-OVBA 2.3.4.2).
struct DirStream {
  std::uint32_t sysKind = 0;  // PROJECTSYSKIND: 0 16-bit Windows, 1 32-bit, 2 Macintosh, 3 64-bit
  std::uint16_t codePage = 1252;      // PROJECTCODEPAGE
  std::string name;                   // PROJECTNAME, in that code page
  std::uint16_t declaredModules = 0;  // PROJECTMODULES' count
  std::vector<DirModule> modules;     // those read whole, in the stream's order
  // Set when the stream is malformed after some point: what is wrong and where. The modules
  // read before that point are kept.
  std::optional<std::string> problem;
};

// Reads a decompressed dir stream record by record: each record is an Id (2 bytes), a Size
// (4 bytes) and Size bytes of data, except PROJECTVERSION, whose Size is 4 but whose data takes
// 6. Records the search does not need (references, doc strings, help files, constants) are passed
// over by their size, so their inner layout cannot lead the reading astray. Never throws for
// malformed data: a record that runs past the end of the stream, a module record outside a
// module or a module without its terminator ends the reading with `problem` set.
DirStream ParseDirStream(std::string_view stream);

}  // namespace tessaly::office
