#pragma once

// The class object of one class of the server: creates its objects and holds server locks.

#include "addin/win32/server.h"

namespace tessaly::addin::win32 {

// DllGetClassObject: the class object of clsid, asked for iid.
HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) noexcept;

}  // namespace tessaly::addin::win32
