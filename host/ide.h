#pragma once

// The IDE's extensibility object model, as far as Tessaly uses it. Every operation may throw
// base::Error with the IDE's description of the failure. Objects handed out are shared_ptr: they
// mirror COM references, so two calls may hand out two wrappers of the same IDE object.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "code/proc_kind.h"
#include "host/signal.h"

namespace tessaly::host {

// A native window handle, as the IDE reports it (Window.HWnd); 0 is no window.
using WindowHandle = std::uintptr_t;

// Any object the IDE hands over; the concrete kinds below derive from it. An object of the wrong
// kind where a specific one is needed is the IDE's "Type mismatch".
class Object {
 public:
  virtual ~Object() = default;
};

// The object a reference holds; a reference to nothing is VB's "Object variable ... not set".
template <class T>
T& Required(const std::shared_ptr<T>& reference) {
  if (!reference) {
    throw base::Error(base::ErrorCode::kObjectNotSet);
  }
  return *reference;
}

class VBE;
class VBProject;
class VBComponent;
class CodeModule;
class CodePane;
class Window;
class CommandBarControl;

// ProcOfLine's kind of procedure.
using code::ProcKind;

// Project type numbers (VBProject.Type).
enum ProjectType : std::int32_t {
  kStandardExe = 0,
  kActiveXExe = 1,
  kActiveXDll = 2,
  kActiveXControl = 3,
};

// Component type numbers (VBComponent.Type).
enum ComponentType : std::int32_t {
  kStdModule = 1,
  kClassModule = 2,
  kMSForm = 3,
  kResFile = 4,
  kVBForm = 5,
  kVBMDIForm = 6,
  kPropPage = 7,
  kUserControl = 8,
  kDocObject = 9,
  kRelatedDocument = 10,
  kActiveXDesigner = 11,
  // The document modules of an Office document's VBA project (a workbook's sheets and
  // ThisWorkbook, a Word document's ThisDocument). The VBA editor numbers them all 100 and names
  // their folder after the application, so here each application has a number of its own, apart
  // from the IDE's.
  kExcelDocumentModule = 101,
  kWordDocumentModule = 102,
  kPowerPointDocumentModule = 103,
  kOtherDocumentModule = 104,  // of a VBA project whose application is not known
};

// The type number of an Office document's VBA project (VBA's host project).
constexpr std::int32_t kHostProject = 100;

// The VBA editor's type number of every document module; Tessaly reads it as the document
// module number of the document's application (host/document_modules.h).
constexpr std::int32_t kVbaDocumentModule = 100;

// VBProject.Protection, which only the VBA editor has: a locked project's components cannot be
// read. The VB6 IDE's projects are never locked.
enum ProjectProtection : std::int32_t {
  kProtectionNone = 0,
  kProtectionLocked = 1,
};

// A stretch of a module's code by 1-based lines and columns, the end column just after its last
// character: the four positions CodeModule.Find takes by reference (where -1 as end line or end
// column means the end of the module or of the line, and which on success hold the match), the
// extent of a hit in its hit key, and a code pane's selection.
struct FindRange {
  std::int32_t startLine = 1;
  std::int32_t startColumn = 1;
  std::int32_t endLine = -1;
  std::int32_t endColumn = -1;

  friend bool operator==(const FindRange&, const FindRange&) = default;
};

class Window : public Object {
 public:
  virtual void SetVisible(bool visible) = 0;
  virtual void SetFocus() = 0;
  virtual WindowHandle HWnd() = 0;
};

class CodePane : public Object {
 public:
  virtual std::shared_ptr<host::Window> Window() = 0;
  virtual void SetSelection(std::int32_t startLine, std::int32_t startColumn, std::int32_t endLine,
                            std::int32_t endColumn) = 0;
  // The selection, or the caret as an empty one (the end where the start is); the form that
  // SetSelection takes.
  virtual FindRange GetSelection() = 0;
  // The module whose code the pane shows.
  virtual std::shared_ptr<host::CodeModule> CodeModule() = 0;
};

class CodeModule : public Object {
 public:
  // The component that owns this module.
  virtual std::shared_ptr<VBComponent> Parent() = 0;
  // The number of lines; 0 for an empty module.
  virtual std::int32_t CountOfLines() = 0;
  // Lines start .. start+count-1 joined by CR LF, without a trailing one.
  virtual std::string Lines(std::int32_t start, std::int32_t count) = 0;
  // The one line that Lines(line, 1) gives, valid until the next call or a change of the code:
  // a module that holds its code can hand it out without a copy. buffer is room it may use.
  virtual std::string_view Line(std::int32_t line, std::string& buffer) {
    buffer = Lines(line, 1);
    return buffer;
  }
  // The procedure holding the line, or "" outside every procedure; sets kind.
  virtual std::string ProcOfLine(std::int32_t line, ProcKind& kind) = 0;
  // The first match of target inside range; on true, range holds the match.
  virtual bool Find(const std::string& target, FindRange& range, bool wholeWord, bool matchCase,
                    bool patternSearch) = 0;
  virtual std::shared_ptr<host::CodePane> CodePane() = 0;
};

class VBComponent : public Object {
 public:
  virtual std::string Name() = 0;
  virtual std::int32_t Type() = 0;
  // The component's code module, or nullptr when it has none.
  virtual std::shared_ptr<host::CodeModule> CodeModule() = 0;
};

class VBComponents : public Object {
 public:
  virtual std::shared_ptr<VBComponent> Item(const std::string& name) = 0;
  // Every component, in the collection's stable order.
  virtual std::vector<std::shared_ptr<VBComponent>> Enumerate() = 0;
};

class VBProject : public Object {
 public:
  virtual std::string Name() = 0;
  virtual std::int32_t Type() = 0;
  // Throws base::Error (kProjectProtected) for a locked project.
  virtual std::shared_ptr<host::VBComponents> VBComponents() = 0;
  virtual std::int32_t Protection() { return kProtectionNone; }
};

class VBProjects : public Object {
 public:
  virtual std::shared_ptr<VBProject> Item(const std::string& name) = 0;
  // Every loaded project, in the collection's stable order.
  virtual std::vector<std::shared_ptr<VBProject>> Enumerate() = 0;

  // Raised after a project was added, removed or given a new name (project, old name).
  virtual Signal<std::shared_ptr<VBProject>>& ItemAdded() = 0;
  virtual Signal<std::shared_ptr<VBProject>>& ItemRemoved() = 0;
  virtual Signal<std::shared_ptr<VBProject>, std::string>& ItemRenamed() = 0;
};

// The add-in's own object in the IDE's add-in collection; Tessaly only hands it back.
class AddIn : public Object {};

class Addins : public Object {
 public:
  virtual std::shared_ptr<AddIn> Item(const std::string& progId) = 0;
};

class Windows : public Object {
 public:
  // A new dockable tool window holding a new document of the class progId. document is in and
  // out: on return it holds the new document.
  virtual std::shared_ptr<host::Window> CreateToolWindow(const std::shared_ptr<AddIn>& addIn,
                                                         const std::string& progId,
                                                         const std::string& caption,
                                                         const std::string& guidPosition,
                                                         std::shared_ptr<Object>& document) = 0;
};

class CommandBarControl : public Object {
 public:
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void Delete() = 0;
};

class CommandBarControls : public Object {
 public:
  // A new control of the given type (1 is a button) at the end of the bar.
  virtual std::shared_ptr<CommandBarControl> Add(std::int32_t type) = 0;
};

class CommandBar : public Object {
 public:
  virtual std::shared_ptr<CommandBarControls> Controls() = 0;
};

class CommandBars : public Object {
 public:
  // The bar of that name, or nullptr when there is none.
  virtual std::shared_ptr<CommandBar> Item(const std::string& name) = 0;
};

// The click source of one command-bar control.
class CommandBarEvents : public Object {
 public:
  // (the clicked control, handled, cancel default)
  using ClickSignal = Signal<std::shared_ptr<CommandBarControl>, bool&, bool&>;
  virtual ClickSignal& Click() = 0;
};

class Events : public Object {
 public:
  // The click source of control (which may be nullptr: the IDE then raises an error).
  virtual std::shared_ptr<host::CommandBarEvents> CommandBarEvents(
      const std::shared_ptr<CommandBarControl>& control) = 0;
};

class VBE : public Object {
 public:
  virtual std::shared_ptr<host::VBProjects> VBProjects() = 0;
  virtual std::shared_ptr<host::CommandBars> CommandBars() = 0;
  virtual std::shared_ptr<host::Windows> Windows() = 0;
  virtual std::shared_ptr<host::Events> Events() = 0;
  virtual std::shared_ptr<host::Addins> Addins() = 0;
  virtual std::shared_ptr<host::Window> MainWindow() = 0;
  // The code pane the user works in, or nullptr when no code pane is open.
  virtual std::shared_ptr<host::CodePane> ActiveCodePane() = 0;
};

}  // namespace tessaly::host
