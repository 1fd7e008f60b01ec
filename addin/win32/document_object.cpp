#include "addin/win32/document_object.h"

#include <cstdint>
#include <memory>

#include "addin/names.h"
#include "addin/win32/document_control.h"
#include "addin/win32/tessaly_h.h"
#include "com/com_boundary.h"
#include "com/dispatch.h"
#include "com/dispatch_object.h"
#include "com/errors.h"
#include "com/native_object.h"
#include "finder/udui.h"
#include "host/win32/ide.h"
#include "host/win32/platform.h"
#include "host/win32/settings_store.h"
#include "search/expand_all.h"

namespace tessaly::addin::win32 {

namespace {

constexpr const wchar_t* kSource = kDocumentProgIdWide;

// A Node of a client's tree view (MSComctlLib's), which ExpandAll walks late-bound through the
// members its interface has, as VB would. The document's own tree hands out no COM nodes.
class LateBoundNode {
 public:
  // The node held in object; none for Nothing. An object without the members of a Node is a
  // "Type mismatch", as VB refuses it for a Node argument.
  explicit LateBoundNode(IDispatch* object) : node_(object) {
    if (node_ &&
        !com::HasMembers(node_.Get(), {L"Expanded", L"Child", L"Next", L"Parent", L"Index"})) {
      throw base::Error(base::ErrorCode::kTypeMismatch);
    }
  }

  explicit operator bool() const { return node_ != nullptr; }
  const LateBoundNode* operator->() const { return this; }

  void SetExpanded(bool expanded) const {
    com::PutProperty(node_.Get(), L"Expanded", *com::Variant::Bool(expanded).Get());
  }
  LateBoundNode Child() const { return Related(L"Child"); }
  LateBoundNode Next() const { return Related(L"Next"); }
  LateBoundNode Parent() const { return Related(L"Parent"); }
  std::int32_t Index() const { return com::GetProperty(node_.Get(), L"Index").AsInt32(); }

 private:
  LateBoundNode Related(const wchar_t* name) const {
    return LateBoundNode(com::GetProperty(node_.Get(), name).AsDispatch().Get());
  }

  com::ComPtr<IDispatch> node_;
};

// The portable document, leading back to the COM object that wraps it.
class NativeDocument : public finder::udUI, public com::ComIdentity {
 public:
  using finder::udUI::udUI;

  // The document holds the add-in weakly; an add-in that only a client holds (not this module's
  // own Connect, which keeps itself alive) is kept here.
  void SetConnectObject(IDispatch* value) {
    std::shared_ptr<host::Object> connect = host::win32::ObjectOf(value);
    SetConnect(connect);
    heldConnect_ =
        com::NativeOf<host::Object>(value, com::kServerObjects) ? nullptr : std::move(connect);
  }
  void ReleaseHost() {
    ReleaseIde();
    heldConnect_.reset();
  }

 private:
  std::shared_ptr<host::Object> heldConnect_;
};

class DocumentObject final
    : public com::DispatchObject<com::DualInterfaces<_udUI>, com::INativeObject<host::Object>> {
 public:
  DocumentObject()
      : platform_(std::make_shared<host::win32::Win32Platform>()),
        document_(std::make_shared<NativeDocument>(
            std::make_shared<host::win32::RegistrySettingsStore>(), platform_)),
        control_(*static_cast<_udUI*>(this), *document_, *platform_,
                 [this] { document_->ReleaseHost(); }) {
    document_->BindComObject(static_cast<_udUI*>(this));
  }
  ~DocumentObject() override { document_->BindComObject(nullptr); }

  // ---- _udUI
  HRESULT STDMETHODCALLTYPE get_VBInstance(IDispatch** value) override {
    return Guard([&] {
      com::OutParameter(value) = host::win32::DispatchOf(document_->VBInstance()).Detach();
    });
  }
  HRESULT STDMETHODCALLTYPE putref_VBInstance(IDispatch* value) override {
    return Guard([&] {
      document_->SetVBInstance(host::win32::ObjectAs<host::VBE>(value, &host::win32::WrapVbe));
    });
  }
  HRESULT STDMETHODCALLTYPE get_Connect(_Connect** value) override {
    return Guard([&] {
      _Connect*& out = com::OutParameter(value);
      out = nullptr;
      if (com::ComPtr<IDispatch> connect = host::win32::DispatchOf(document_->Connect().lock())) {
        com::ThrowIfFailed(connect->QueryInterface(IID__Connect, reinterpret_cast<void**>(&out)));
      }
    });
  }
  HRESULT STDMETHODCALLTYPE putref_Connect(_Connect* value) override {
    return Guard([&] { document_->SetConnectObject(value); });
  }
  HRESULT STDMETHODCALLTYPE get_Prjs(IDispatch** value) override {
    return Guard(
        [&] { com::OutParameter(value) = host::win32::DispatchOf(document_->Prjs()).Detach(); });
  }
  HRESULT STDMETHODCALLTYPE putref_Prjs(IDispatch* value) override {
    return Guard([&] {
      document_->SetPrjs(
          host::win32::ObjectAs<host::VBProjects>(value, &host::win32::WrapProjects));
    });
  }
  HRESULT STDMETHODCALLTYPE ExpandAll(IDispatch** node, VARIANT_BOOL* bMode) override {
    return Guard([&] {
      const bool expand = com::OutParameter(bMode) != VARIANT_FALSE;
      search::ExpandBranch(LateBoundNode(com::OutParameter(node)), expand);
    });
  }

  // ---- INativeObject
  HRESULT STDMETHODCALLTYPE GetNative(std::shared_ptr<host::Object>* native) override {
    return com::HandOutNative(native, document_);
  }

 private:
  void* OtherInterface(REFIID iid) override {
    if (IsEqualIID(iid, com::NativeObjectIid(com::kServerObjects))) {
      return static_cast<com::INativeObject<host::Object>*>(this);
    }
    // The OLE control and document facets.
    return control_.Interface(iid);
  }

  template <class Body>
  HRESULT Guard(Body&& body) {
    const com::ComPtr<_udUI> self(static_cast<_udUI*>(this));
    return com::ComBoundary(kSource, IID__udUI, std::forward<Body>(body));
  }

  std::shared_ptr<host::win32::Win32Platform> platform_;
  std::shared_ptr<NativeDocument> document_;
  DocumentControl control_;  // after the document, which its view draws
};

}  // namespace

HRESULT CreateDocumentObject(REFIID iid, void** object) {
  return com::ComBoundary(kSource, IID_IUnknown, [&] {
    const com::ComPtr<_udUI> document(new DocumentObject());
    com::ThrowIfFailed(document->QueryInterface(iid, object));
  });
}

HRESULT ReleaseHostReferences(IUnknown* document) noexcept {
  auto native = std::dynamic_pointer_cast<NativeDocument>(
      com::NativeOf<host::Object>(document, com::kServerObjects));
  if (!native) {
    return E_NOINTERFACE;
  }
  return com::ComBoundary(kSource, IID__udUI, [&] { native->ReleaseHost(); });
}

}  // namespace tessaly::addin::win32
