#pragma once

// The arguments of an IDispatch::Invoke as a member or an event handler reads them: positional
// arguments in natural order (the caller hands them in reverse, after the named ones), the value
// of a property put, and by-reference arguments written back through the caller's storage.

#include <cstdint>

#include "com/com.h"

namespace tessaly::com {

// DISP_E_BADPARAMCOUNT when the counts do not fit the arrays handed over (arguments counted but no
// array, more named arguments than arguments, named arguments without their DISPIDs), else S_OK.
// A null DISPPARAMS is no arguments.
HRESULT CheckArguments(const DISPPARAMS* params) noexcept;

// The number of positional arguments.
UINT PositionalCount(const DISPPARAMS& params);
// The positional argument at index (0 is the first); "Argument not optional" when there is none.
VARIANT& ArgumentAt(DISPPARAMS& params, UINT index);
// Whether the positional argument at index was given (an omitted optional argument is
// VT_ERROR with DISP_E_PARAMNOTFOUND).
bool HasArgument(DISPPARAMS& params, UINT index);
// A copy of the positional argument at index, by-reference arguments dereferenced; "Argument not
// optional" when it was not given.
Variant ArgumentValue(DISPPARAMS& params, UINT index);
// A copy of the value a property put assigns; "Argument not optional" when there is none.
Variant PutValue(DISPPARAMS& params);

// A copy of value with by-reference values dereferenced; "Type mismatch" when it cannot be read.
Variant Dereferenced(const VARIANT& value);

// Writes value through the by-reference argument arg (VT_BYREF with VT_I4, VT_BOOL, VT_BSTR,
// VT_DISPATCH or VT_VARIANT), converted to the referenced type; "ByRef argument type mismatch" for
// any other argument.
void WriteByReference(VARIANT& arg, const Variant& value);

}  // namespace tessaly::com
