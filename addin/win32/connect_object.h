#pragma once

// The COM class Connect ("Tessaly.Connect"): its default interface _Connect and the IDE's
// connection interface _IDTExtensibility2, both answered through the vtable and through
// IDispatch, forwarding to the portable addin::Connect.

#include "com/win.h"

namespace tessaly::addin::win32 {

// The class factory's constructor of a new Connect object, asked for iid.
HRESULT CreateConnectObject(REFIID iid, void** object);

}  // namespace tessaly::addin::win32
