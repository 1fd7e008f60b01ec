#pragma once

// The COM class udUI ("Tessaly.udUI"), the finder document that the IDE creates inside the tool
// window: its default interface _udUI forwarding to the portable finder::udUI. The IDE hands the
// object back to Connect, whose adapter finds the C++ document through INativeObject.

#include "com/win.h"

namespace tessaly::addin::win32 {

HRESULT CreateDocumentObject(REFIID iid, void** object);

// Makes one of this module's document objects let go of everything it holds of the IDE and of the
// add-in (VBInstance, the project collection with its notifications, Connect), as the container's
// IOleObject::Close asks; showing the window again hands them back. E_NOINTERFACE for any other
// object.
HRESULT ReleaseHostReferences(IUnknown* document) noexcept;

}  // namespace tessaly::addin::win32
