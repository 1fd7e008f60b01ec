#pragma once

// The IDE's object model reached through automation, late-bound: every operation of host/ide.h is
// one call by name on the IDE's IDispatch (GetIDsOfNames, then Invoke), so the adapter depends on
// neither the IDE's interface identifiers nor its DISPIDs. A failing call throws base::Error with
// the IDE's own description. The notifications come through the IDE's connection points: the
// project collection's and the menu items' click sources.

#include <memory>

#include "com/com.h"
#include "host/ide.h"

namespace tessaly::host::win32 {

// An IDE object held by its IDispatch; every adapter object derives from it (next to the host
// interface it implements).
class DispatchObject {
 public:
  explicit DispatchObject(com::ComPtr<IDispatch> dispatch);
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;
  virtual ~DispatchObject() = default;
  IDispatch* Dispatch() const { return dispatch_.Get(); }

 private:
  com::ComPtr<IDispatch> dispatch_;
};

// The two hosts the adapter serves. Their object models share the member names (so every call
// is by name), not the interface identifiers, the outgoing interfaces or a few members:
//   VBA, Office's VBA editor: the project collection and the click sources fire VBA's own
//   dispinterfaces; projects may share a name (every document's is "VBAProject"), so each is
//   named with its document's file name, as the editor's explorer shows it; document modules
//   (type 100) are numbered by their document's application (host/document_modules.h); a project
//   may be locked (Protection).
enum class HostKind { VisualBasic6, Vba };

// Which host an object of the IDE belongs to, by the interface it answers: VBA's own, or any
// other, taken as the VB6 IDE's. iid is VBA's identifier of the object's kind (ide/vba.h).
HostKind HostKindOf(IDispatch* object, REFIID vbaIid);

// The IDE's root object; the host is told from it once, and every object reached from it is
// handled as that host needs.
std::shared_ptr<host::VBE> WrapVbe(com::ComPtr<IDispatch> vbe);
HostKind HostKindOfVbe(const host::VBE& vbe);
std::shared_ptr<host::Window> WrapWindow(com::ComPtr<IDispatch> window);
std::shared_ptr<host::VBProjects> WrapProjects(com::ComPtr<IDispatch> projects);
// Connects to the click source at once: "Type mismatch" when it has no such events.
std::shared_ptr<host::CommandBarEvents> WrapCommandBarEvents(com::ComPtr<IDispatch> source);
std::shared_ptr<host::CommandBarControl> WrapCommandBarControl(com::ComPtr<IDispatch> control);

// Any object: the C++ object itself when it is one of this module's own COM objects (see
// native_object.h), else a late-bound wrapper; nullptr for null.
std::shared_ptr<host::Object> ObjectOf(IDispatch* dispatch);
// The COM object of a host object: the wrapped IDispatch, or this module's COM object around a
// C++ object; null for nullptr. Any other object is a "Type mismatch".
com::ComPtr<IDispatch> DispatchOf(const std::shared_ptr<host::Object>& object);

// The typed host object for an IDispatch handed over by a client: this module's C++ object when it
// is one (of the wrong kind: "Type mismatch"), else what wrap (a function of the
// com::ComPtr<IDispatch>) makes of it, a late-bound wrapper of the kind asked for.
template <class Kind, class Wrap>
std::shared_ptr<Kind> ObjectAs(IDispatch* dispatch, Wrap&& wrap);

}  // namespace tessaly::host::win32

#include "host/win32/ide_inl.h"
