#include "tools/standin/app/addin_host.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "com/errors.h"
#include "com/unicode.h"
#include "tools/standin/standin.h"

namespace tessaly::standin::app {

namespace {

// The empty array of variants that every connection notification carries as `custom`.
class EmptyCustom {
 public:
  EmptyCustom() : array_(SafeArrayCreateVector(VT_VARIANT, 0, 0)) {}
  ~EmptyCustom() {
    if (array_ != nullptr) {
      SafeArrayDestroy(array_);
    }
  }
  EmptyCustom(const EmptyCustom&) = delete;
  EmptyCustom& operator=(const EmptyCustom&) = delete;
  SAFEARRAY** Get() { return &array_; }

 private:
  SAFEARRAY* array_;
};

}  // namespace

std::optional<ConnectMode> StartupConnectMode(const AddInEntry& entry, bool fromCommandLine) {
  if (!fromCommandLine) {
    return entry.LoadsAtStartup() ? std::optional<ConnectMode>(kStartup) : std::nullopt;
  }
  // A host without a command-line start (commandLineBit 0) loads nothing from one.
  if (entry.commandLineBit != 0 && entry.commandLineSafe &&
      (entry.LoadsAtStartup() || entry.LoadsFromCommandLine())) {
    return kCommandLine;
  }
  return std::nullopt;
}

AddInHost::AddInHost(std::shared_ptr<host::memory::MemoryVbe> vbe,
                     com::ComPtr<IDispatch> application, Dialect dialect, AddInRegistry registry,
                     std::vector<AddInEntry> entries, WindowsCloser closeWindowsOf)
    : vbe_(std::move(vbe)),
      application_(std::move(application)),
      dialect_(dialect),
      registry_(std::move(registry)),
      entries_(std::move(entries)),
      closeWindowsOf_(std::move(closeWindowsOf)) {
  // VBE.Addins lists every registered add-in, loaded or not.
  for (const AddInEntry& entry : entries_) {
    vbe_->AddinList()->Add(entry.progId);
  }
}

AddInHost::~AddInHost() {
  DisconnectAll();
}

bool AddInHost::IsConnected(const std::string& progId) const {
  return connected_.count(progId) != 0;
}

const AddInEntry* AddInHost::EntryOf(const std::string& progId) const {
  for (const AddInEntry& entry : entries_) {
    if (entry.progId == progId) {
      return &entry;
    }
  }
  return nullptr;
}

void AddInHost::StoreLoadBehavior(const std::string& progId, std::uint32_t loadBehavior) {
  for (AddInEntry& entry : entries_) {
    if (entry.progId == progId && entry.loadBehavior != loadBehavior) {
      WriteLoadBehavior(registry_, progId, loadBehavior);
      entry.loadBehavior = loadBehavior;
    }
  }
}

std::shared_ptr<host::AddIn> AddInHost::ModelOf(const std::string& progId) {
  return vbe_->AddinList()->Item(progId);
}

std::vector<std::string> AddInHost::ConnectAtStartup(bool fromCommandLine) {
  std::vector<std::string> failures;
  for (const AddInEntry& entry : entries_) {
    const std::optional<ConnectMode> mode = StartupConnectMode(entry, fromCommandLine);
    if (!mode) {
      continue;
    }
    try {
      Connect(entry.progId, *mode);
    } catch (const base::Error& error) {
      failures.push_back(error.Description());
    }
  }
  for (const std::string& progId : std::vector<std::string>(order_)) {
    const auto found = connected_.find(progId);
    if (found == connected_.end()) {
      continue;
    }
    EmptyCustom custom;
    const com::ComPtr<Extensibility2> addIn = found->second.addIn;
    const HRESULT hr = addIn->OnStartupComplete(custom.Get());
    if (FAILED(hr)) {
      failures.push_back(EntryOf(progId)->friendlyName + ": " + com::DescribeHResult(hr));
    }
  }
  return failures;
}

void AddInHost::Connect(const std::string& progId, ConnectMode mode) {
  const AddInEntry* entry = EntryOf(progId);
  if (entry == nullptr || IsConnected(progId)) {
    return;
  }
  const std::string name = entry->friendlyName;
  const auto fail = [&](const std::string& why) {
    throw base::Error("'" + name + "' could not be loaded: " + why);
  };
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(com::Widen(progId).c_str(), &clsid))) {
    fail("the class " + progId + " is not registered");
  }
  com::ComPtr<IUnknown> object;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_PPV_ARGS(&object));
  if (FAILED(hr)) {
    fail(com::DescribeHResult(hr));
  }
  Connection connection;
  hr = object->QueryInterface(kIidExtensibility2,
                              reinterpret_cast<void**>(connection.addIn.GetAddressOf()));
  if (FAILED(hr)) {
    fail("it is not an add-in (no IDTExtensibility2)");
  }
  connection.model = ModelOf(progId);
  connection.addInObject = MakeAddInObject(connection.model, dialect_);
  // Held before the call: an add-in may ask for its windows while it connects.
  connected_[progId] = connection;
  order_.push_back(progId);
  EmptyCustom custom;
  hr = connection.addIn->OnConnection(application_.Get(), mode, connection.addInObject.Get(),
                                      custom.Get());
  if (FAILED(hr)) {
    // The IDE lets go of an add-in whose connection failed.
    connected_.erase(progId);
    std::erase(order_, progId);
    closeWindowsOf_(connection.model);
    fail(com::DescribeHResult(hr));
  }
}

void AddInHost::Disconnect(const std::string& progId, RemoveMode mode) {
  const auto found = connected_.find(progId);
  if (found == connected_.end()) {
    return;
  }
  const Connection connection = found->second;
  connected_.erase(found);
  std::erase(order_, progId);
  EmptyCustom custom;
  connection.addIn->OnDisconnection(mode, custom.Get());
  closeWindowsOf_(connection.model);
}

void AddInHost::DisconnectAll() {
  const std::vector<std::string> order = order_;
  for (const std::string& progId : order) {
    const auto found = connected_.find(progId);
    if (found != connected_.end()) {
      EmptyCustom custom;
      const com::ComPtr<Extensibility2> addIn = found->second.addIn;
      addIn->OnBeginShutdown(custom.Get());
    }
  }
  for (const std::string& progId : order) {
    Disconnect(progId, kHostShutdown);
  }
}

}  // namespace tessaly::standin::app
