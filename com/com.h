#pragma once

// RAII owners of the COM and Win32 resources Tessaly uses: BSTRs, VARIANTs, registry keys, COM
// references (Microsoft::WRL::ComPtr) and the COM library itself.

#include <wrl/client.h>

#include <string>
#include <string_view>
#include <utility>

#include "com/unique_handle.h"
#include "com/win.h"

namespace tessaly::com {

using Microsoft::WRL::ComPtr;

// A ComPtr that takes over a reference the caller already owns (one handed back through an [out]
// or [in, out] pointer) without adding one. mingw-w64's ComPtr::Attach adds a reference, unlike
// the documented one, so Tessaly never calls it.
template <class T>
ComPtr<T> AdoptReference(T* owned) {
  ComPtr<T> pointer;
  *pointer.GetAddressOf() = owned;
  return pointer;
}

// Owns one BSTR (or none).
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::wstring_view text);
  explicit Bstr(std::string_view utf8);
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  Bstr(Bstr&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}
  Bstr& operator=(Bstr&& other) noexcept {
    if (this != &other) {
      Reset(std::exchange(other.bstr_, nullptr));
    }
    return *this;
  }
  ~Bstr() { Reset(); }

  // Takes ownership of bstr.
  static Bstr Attach(BSTR bstr) {
    Bstr owned;
    owned.bstr_ = bstr;
    return owned;
  }
  BSTR Get() const { return bstr_; }
  // Gives up ownership, e.g. to an [out] parameter.
  BSTR Release() { return std::exchange(bstr_, nullptr); }
  // Frees the string and hands out the address for an [out] parameter.
  BSTR* Out() {
    Reset();
    return &bstr_;
  }
  void Reset(BSTR bstr = nullptr) {
    if (bstr_ != nullptr) {
      SysFreeString(bstr_);
    }
    bstr_ = bstr;
  }
  std::string Utf8() const;

 private:
  BSTR bstr_ = nullptr;
};

// A copy of a BSTR's text as UTF-8; a null BSTR is the empty string.
std::string Utf8Of(BSTR bstr);
// A new BSTR for an [out] parameter, or an out-of-memory base::Error.
BSTR AllocBstr(std::string_view utf8);

// Owns one VARIANT, cleared on destruction.
class Variant {
 public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&value_);
      value_ = other.value_;
      VariantInit(&other.value_);
    }
    return *this;
  }
  ~Variant() { VariantClear(&value_); }

  static Variant Int32(std::int32_t value);
  static Variant Bool(bool value);
  static Variant String(std::string_view utf8);
  // Holds its own reference to dispatch (which may be null: VB's Nothing).
  static Variant Dispatch(IDispatch* dispatch);
  // By-reference arguments pointing at the caller's storage.
  static Variant RefInt32(LONG* value);
  static Variant RefBool(VARIANT_BOOL* value);
  static Variant RefDispatch(IDispatch** value);

  VARIANT* Get() { return &value_; }
  const VARIANT* Get() const { return &value_; }
  VARTYPE Type() const { return V_VT(&value_); }
  // Clears the value and hands out the address for an [out] parameter.
  VARIANT* Out() {
    VariantClear(&value_);
    return &value_;
  }
  // Gives the value to the caller (e.g. an [out, retval] VARIANT*); this one becomes empty.
  VARIANT Detach() {
    VARIANT out = value_;
    VariantInit(&value_);
    return out;
  }

  // Conversions as VB makes them; a value that does not convert is a "Type mismatch" base::Error.
  Variant ConvertedTo(VARTYPE type) const;
  std::int32_t AsInt32() const;
  bool AsBool() const;
  std::string AsString() const;
  // The object held, or null for Nothing, Empty and Null; anything else is a type mismatch.
  ComPtr<IDispatch> AsDispatch() const;
  ComPtr<IUnknown> AsUnknown() const;

 private:
  VARIANT value_;
};

namespace detail {
inline void CloseKey(HKEY key) {
  RegCloseKey(key);
}
}  // namespace detail

// Owns one open registry key.
using UniqueHkey = UniqueHandle<HKEY, &detail::CloseKey>;

// The size in bytes of chars UTF-16 code units, as the registry functions take it.
inline DWORD WideBytes(std::size_t chars) {
  return static_cast<DWORD>(chars) * sizeof(wchar_t);
}

// Initialises COM (single-threaded apartment) for its lifetime on this thread.
class ComApartment {
 public:
  ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment();

 private:
  bool initialised_ = false;
};

}  // namespace tessaly::com
