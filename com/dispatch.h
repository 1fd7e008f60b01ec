#pragma once

// Late-bound calls on automation objects, by member name, as VB makes them: the name is looked up
// with GetIDsOfNames on every call and the arguments are given in their natural order. A failure
// throws base::Error with the callee's own description (its EXCEPINFO).

#include <initializer_list>
#include <string_view>
#include <vector>

#include "com/com.h"

namespace tessaly::com {

// obj.Name or obj.Name(args...) read as a value or object.
Variant GetProperty(IDispatch* object, std::wstring_view name,
                    std::initializer_list<VARIANT> args = {});
// obj.Name = value (or Set obj.Name = value when byReference).
void PutProperty(IDispatch* object, std::wstring_view name, const VARIANT& value,
                 bool byReference = false);
// obj.Name args... as a call; the result is Empty for a Sub. By-reference arguments are written
// back through the pointers they carry.
Variant CallMethod(IDispatch* object, std::wstring_view name,
                   std::initializer_list<VARIANT> args = {});

// Whether object knows every one of the member names.
bool HasMembers(IDispatch* object, std::initializer_list<std::wstring_view> names);

// An object result, or a "Object variable or With block variable not set" base::Error for Nothing.
ComPtr<IDispatch> RequireObject(const Variant& value);

// For Each over a collection: every item, through its _NewEnum.
std::vector<Variant> EnumerateCollection(IDispatch* collection);

}  // namespace tessaly::com
