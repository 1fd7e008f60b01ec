#pragma once

// The text formats of VB6 project (.vbp) and project group (.vbg) files, read from their decoded
// text. Only what the IDE shows of a project is read: its name, type and components; other keys
// are left alone.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::host::files {

// A file whose content is not what its kind says; the line is 1-based, 0 for the whole file.
class FormatError : public std::runtime_error {
 public:
  FormatError(std::int32_t line, const std::string& message)
      : std::runtime_error(message), line_(line) {}
  std::int32_t Line() const { return line_; }

 private:
  std::int32_t line_;
};

// The keys of a .vbp that name a component file.
enum class ComponentKind {
  Form,          // Form=: a form or an MDI form
  Module,        // Module=Name; file
  Class,         // Class=Name; file
  UserControl,   // UserControl=
  PropertyPage,  // PropertyPage=
  UserDocument,  // UserDocument=
  Designer,      // Designer=
  RelatedDoc,    // RelatedDoc=
  ResFile,       // ResFile32=
};

// A problem found in a file that does not stop it from being read.
struct FileProblem {
  std::int32_t line = 0;
  std::string message;
};

struct ComponentReference {
  ComponentKind kind = ComponentKind::Module;
  std::string path;  // as written: relative to the project file, with backslashes
  std::int32_t line = 0;
  // Module= and Class=: the name before ";", for a file without its own VB_Name (which counts
  // when it has one); empty otherwise.
  std::string name;
};

struct ProjectFile {
  std::string name;       // Name=, without its quotes; empty when the file has none
  std::int32_t type = 0;  // from Type=: Exe 0, OleExe 1, OleDll 2, Control 3
  std::vector<ComponentReference> components;  // in the file's order
  std::vector<FileProblem> problems;
};

// Reads a .vbp. Throws FormatError when the text is no project file (it has no Type= line).
ProjectFile ParseProjectFile(std::string_view text);

struct ProjectReference {
  std::string path;  // as written, relative to the group file
  std::int32_t line = 0;
};

// Reads a .vbg: its StartupProject= and Project= lines in the file's order. Throws FormatError
// when the first line is not "VBGROUP".
std::vector<ProjectReference> ParseGroupFile(std::string_view text);

// The text split into lines at CR LF, LF or CR, each without its line break.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace tessaly::host::files
