#pragma once

// The type libraries embedded in this module (its TYPELIB resources) and the type information
// that the module's dual objects serve IDispatch from. Each library is loaded once per module and
// kept, and each interface's type information is looked up once and kept, for as long as the
// module stays loaded: objects made and released on any thread share them and never load or
// release a library themselves. The cache is the module's other piece of global state, beside its
// object counts (module_counts.h).

#include <string>

#include "com/com.h"

namespace tessaly::com {

// This module (the DLL or program this code is linked into).
HMODULE ThisModule();

// The full path of this module (the DLL or program this code is linked into).
std::wstring ModulePath();

// The type information of interface iid from the type libraries embedded in this module. Throws
// ComError when none describes it (or a library does not load); a later call tries again.
ComPtr<ITypeInfo> ModuleTypeInfo(REFIID iid);

}  // namespace tessaly::com
