#pragma once

// The checks every automation object of Tessaly must pass under a careless caller: an IDispatch
// call naming an interface other than IID_NULL, and DISPPARAMS whose counts do not fit their
// arrays, are refused before the object touches anything.

#include <gtest/gtest.h>

#include "com/com.h"

namespace tessaly::com::testing {

// member: a name the object knows, taking that many arguments; flags: how it is called.
inline void ExpectCarelessCallsRefused(IDispatch* object, const wchar_t* member, UINT arguments,
                                       WORD flags) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
  ASSERT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  EXPECT_EQ(object->GetIDsOfNames(IID_IUnknown, names, 1, LOCALE_USER_DEFAULT, &id),
            DISP_E_UNKNOWNINTERFACE);
  DISPPARAMS none{};
  Variant result;
  EXPECT_EQ(object->Invoke(id, IID_IDispatch, LOCALE_USER_DEFAULT, flags, &none, result.Out(),
                           nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);

  VARIANT one = *Variant::Int32(1).Get();
  DISPID named = DISPID_PROPERTYPUT;
  const struct {
    const char* what;
    DISPPARAMS params;
  } cases[] = {
      // As many arguments as the member takes (at least one), but no array of them.
      {"arguments counted, no array", {nullptr, nullptr, arguments == 0 ? 1 : arguments, 0}},
      {"more named arguments than arguments", {&one, &named, 1, 2}},
      {"named arguments without their DISPIDs", {&one, nullptr, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DISPPARAMS params = c.params;
    EXPECT_EQ(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.Out(),
                             nullptr, nullptr),
              DISP_E_BADPARAMCOUNT);
  }
}

}  // namespace tessaly::com::testing
