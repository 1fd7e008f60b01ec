#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/project_file.h"

namespace tessaly::host::files {

// A component as the IDE holds it after reading its file.
struct ModuleFile {
  std::string name;       // its VB_Name
  std::int32_t type = 0;  // the component type number
  std::string code;       // the code as the code pane shows it
  // Where the code stands in the file: the file line of its first line, and for each member
  // Attribute line hidden inside it the code line that follows (SourceLines).
  std::int32_t firstLine = 1;
  std::vector<std::int32_t> hiddenBefore;
};

// Reads the decoded text of a component file of the given kind (not RelatedDoc or ResFile).
// The code is what the code pane shows: the header (VERSION line, form description block or class
// BEGIN ... END block) and the module's Attribute lines are hidden, and so are the member
// Attribute lines inside the code. A standard or class module without Attribute VB_Name (which
// the IDE loads under the name its project file gives) comes with an empty name. Throws
// FormatError when the file is not what the kind says (a .ctl that is no user control, a form
// without its VB_Name, a .bas that begins with a VERSION line).
ModuleFile ReadModuleFile(std::string_view text, ComponentKind kind);

// The same without copying the code when nothing inside it is hidden, for the loader: sets the
// name and type of `module` and returns the code, which is a part of `text`, or of `scratch`
// when member Attribute lines had to be taken out. `module.code` is left alone.
std::string_view ReadModuleCode(std::string_view text, ComponentKind kind, ModuleFile& module,
                                std::string& scratch);

// ReadModuleCode in two steps, so that the loader can pass over code that cannot hold a match
// before it looks inside: the header read (the name, the type and module.firstLine set), giving
// the code with its member Attribute lines, a part of `text`; then those lines hidden
// (module.hiddenBefore set), giving the code.
std::string_view ReadModuleHeader(std::string_view text, ComponentKind kind, ModuleFile& module);
std::string_view HideMemberAttributes(std::string_view code, ModuleFile& module,
                                      std::string& scratch);

}  // namespace tessaly::host::files
