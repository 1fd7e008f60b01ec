#pragma once

// The module-wide counts an in-process COM server needs for DllCanUnloadNow: the COM objects of
// this module that are alive and the server locks (IClassFactory::LockServer). One of Tessaly's
// two pieces of global state, both module-wide as COM has them: these counts and the cache of
// the module's type information (type_library.h).

namespace tessaly::com {

void LockModule();
void UnlockModule();
// True when no counted object lives and no lock is held.
bool ModuleCanUnload();

// A member (or base) of every COM object of this module that clients may hold: it counts the
// object alive from construction to destruction.
class ModuleObject {
 public:
  ModuleObject() { LockModule(); }
  ModuleObject(const ModuleObject&) : ModuleObject() {}
  ModuleObject& operator=(const ModuleObject&) = default;
  ~ModuleObject() { UnlockModule(); }
};

}  // namespace tessaly::com
