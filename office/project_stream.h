#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::office {

// The kinds of module the VBA editor's project explorer groups apart.
enum class ModuleKind {
  Standard,  // a standard (procedural) module
  Class,     // a class module
  Form,      // a designer: a UserForm
  Document,  // a document module: a sheet, ThisWorkbook, ThisDocument
};

// A module named by the PROJECT stream: Module=, Class=, BaseClass= or Document= (MS-OVBA 2.3.1).
struct ProjectStreamModule {
  std::string name;  // in the project's code page
  ModuleKind kind = ModuleKind::Standard;
};

// What the search needs of the PROJECT stream: its module lines, up to the first section.
struct ProjectStream {
  std::string name;  // Name="..." without its quotes, in the project's code page
  std::vector<ProjectStreamModule> modules;
  // Locked for viewing: GC= (ProjectVisibilityState, MS-OVBA 2.3.1.18) decrypts to 0x00. A value
  // that does not decrypt, or is missing, leaves the project visible.
  bool lockedForViewing = false;

  // The kind given to the module of that name: an exact match first, then one that differs only
  // in the case of ASCII letters (as MODULENAME and the PROJECT stream may).
  std::optional<ModuleKind> KindOf(std::string_view moduleName) const;
};

// The data of a value that MS-OVBA's Data Encryption (2.4.3) keeps in a PROJECT stream (CMG=,
// DPB=, GC=), given as its hexadecimal digits; none when they do not decrypt (odd digits, a
// version other than 2, a length past the end).
std::optional<std::string> DecryptProjectData(std::string_view hex);

// Reads the properties of a PROJECT stream, lines ending in CR LF (a bare LF is taken too),
// until its first [section]. Lines it does not know are passed over; it never throws.
ProjectStream ParseProjectStream(std::string_view text);

}  // namespace tessaly::office
