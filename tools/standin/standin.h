#pragma once

// A stand-in for the VB6 IDE's automation model: COM objects that answer by name the calls
// Tessaly's IDE adapter makes (VBE, VBProjects, VBProject, VBComponents, VBComponent, CodeModule,
// CodePane, Window, Windows, Addins, Events, CommandBars, CommandBar, CommandBarControls,
// CommandBarControl), each backed by an object of the in-memory IDE, with the connection points of
// the project collection and of the menu items' click sources. Failures of the in-memory IDE
// (including injected ones) reach the caller as automation exceptions with their description.

#include <memory>
#include <string>

#include "com/com.h"
#include "host/memory/ide.h"

namespace tessaly::standin {

using com::ComPtr;

// The IDE's root object.
com::ComPtr<IDispatch> MakeVbe(const std::shared_ptr<host::memory::MemoryVbe>& vbe);

// Lets CreateToolWindow make documents of the COM class progId (CoCreateInstance), as the IDE
// does for an add-in's document.
void RegisterComDocument(host::memory::MemoryVbe& vbe, const std::string& progId);

// The COM object of a document that CreateToolWindow made with a registered COM class; null for
// anything else.
com::ComPtr<IDispatch> DocumentDispatch(const std::shared_ptr<host::Object>& document);

}  // namespace tessaly::standin
