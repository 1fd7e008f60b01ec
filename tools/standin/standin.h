#pragma once

// A stand-in for the VB6 IDE's automation model: COM objects that answer by name the calls
// Tessaly's IDE adapter makes (VBE, VBProjects, VBProject, VBComponents, VBComponent, CodeModule,
// CodePane, Window, Windows, Addins, Events, CommandBars, CommandBar, CommandBarControls,
// CommandBarControl), each backed by an object of the in-memory IDE, with the connection points of
// the project collection and of the menu items' click sources. Failures of the in-memory IDE (and
// those a test injects) reach the caller as automation exceptions with their description.

#include <memory>
#include <string>

#include "com/com.h"
#include "host/memory/ide.h"

namespace tessaly::standin {

using com::ComPtr;

// Whose object model the stand-in's objects stand in for: the VB6 IDE's, or that of Office's VBA
// editor, whose objects answer the VBA library's interface identifiers and members (no project
// groups; Events with only the references' and the command bars' events; connection points on
// the project and component collections; Protection; document modules of type 100; a document's
// project by the VBA project's own name and its document's FileName).
enum class Dialect { VisualBasic6, Vba };

// The IDE's root object over the in-memory IDE, or over an IDE that forwards to it (as the tests'
// failing decorator does): the state that the host:: interfaces do not read (a window's
// visibility and caption, a document project's own name and path, ...) is the in-memory IDE's.
com::ComPtr<IDispatch> MakeVbe(const std::shared_ptr<host::VBE>& vbe,
                               Dialect dialect = Dialect::VisualBasic6);

// Lets CreateToolWindow make documents of the COM class progId (CoCreateInstance), as the IDE
// does for an add-in's document.
void RegisterComDocument(host::memory::MemoryVbe& vbe, const std::string& progId);

// A new object of the COM class progId as a document of the in-memory IDE; "ActiveX component
// can't create object" when there is no such class.
std::shared_ptr<host::Object> CreateComDocument(const std::string& progId);

// The automation object of an add-in of the IDE's add-in collection, as OnConnection receives it
// (AddInInst) and CreateToolWindow takes it.
com::ComPtr<IDispatch> MakeAddInObject(const std::shared_ptr<host::AddIn>& addIn,
                                       Dialect dialect = Dialect::VisualBasic6);

// The COM object of a document that CreateToolWindow made with a registered COM class; null for
// anything else.
com::ComPtr<IDispatch> DocumentDispatch(const std::shared_ptr<host::Object>& document);

}  // namespace tessaly::standin
