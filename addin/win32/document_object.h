#pragma once

// The COM class udUI ("Tessaly.udUI"), the finder document that the IDE creates inside the tool
// window: its default interface _udUI forwarding to the portable finder::udUI. The IDE hands the
// object back to Connect, whose adapter finds the C++ document through INativeObject.

#include "com/win.h"

namespace tessaly::addin::win32 {

HRESULT CreateDocumentObject(REFIID iid, void** object);

}  // namespace tessaly::addin::win32
