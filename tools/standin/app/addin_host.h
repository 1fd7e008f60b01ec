#pragma once

// Connects and disconnects the registered add-ins as the IDE does: by ProgID through COM, with
// the connect mode of the occasion, OnStartupComplete after the start-up connections, and
// OnBeginShutdown then OnDisconnection (host shutdown) when the IDE closes.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/com.h"
#include "host/memory/ide.h"
#include "tools/standin/app/addin_registry.h"
#include "tools/standin/app/extensibility.h"
#include "tools/standin/standin.h"

namespace tessaly::standin::app {

// The mode the add-in connects with when the IDE starts (from the command line with /cmd), or
// none when it does not load then.
std::optional<ConnectMode> StartupConnectMode(const AddInEntry& entry, bool fromCommandLine);

class AddInHost {
 public:
  // After an add-in's OnDisconnection: the IDE closes the windows it made for it.
  using WindowsCloser = std::function<void(const std::shared_ptr<host::AddIn>&)>;

  // entries: those of registry; each add-in object speaks the dialect of the application.
  AddInHost(std::shared_ptr<host::memory::MemoryVbe> vbe, com::ComPtr<IDispatch> application,
            Dialect dialect, AddInRegistry registry, std::vector<AddInEntry> entries,
            WindowsCloser closeWindowsOf);
  ~AddInHost();
  AddInHost(const AddInHost&) = delete;
  AddInHost& operator=(const AddInHost&) = delete;

  const std::vector<AddInEntry>& Entries() const { return entries_; }
  const AddInRegistry& Registry() const { return registry_; }
  // Writes the add-in's LoadBehavior into the registry and keeps it as its entry's.
  void StoreLoadBehavior(const std::string& progId, std::uint32_t loadBehavior);
  bool IsConnected(const std::string& progId) const;

  // Connects the add-ins that load at start-up (mode 1), or, for a start from the command line,
  // the command-line-safe ones that load at start-up or from the command line (mode 3); then
  // tells each of them that the start-up is complete. Returns the failures' messages.
  std::vector<std::string> ConnectAtStartup(bool fromCommandLine);
  // Throws base::Error with the message to show when the add-in cannot be loaded.
  void Connect(const std::string& progId, ConnectMode mode);
  void Disconnect(const std::string& progId, RemoveMode mode);
  // The IDE closes: OnBeginShutdown to every add-in, then OnDisconnection with host shutdown.
  void DisconnectAll();

 private:
  struct Connection {
    com::ComPtr<Extensibility2> addIn;
    std::shared_ptr<host::AddIn> model;
    com::ComPtr<IDispatch> addInObject;
  };

  const AddInEntry* EntryOf(const std::string& progId) const;
  std::shared_ptr<host::AddIn> ModelOf(const std::string& progId);

  std::shared_ptr<host::memory::MemoryVbe> vbe_;
  com::ComPtr<IDispatch> application_;
  Dialect dialect_;
  AddInRegistry registry_;
  std::vector<AddInEntry> entries_;
  WindowsCloser closeWindowsOf_;
  std::vector<std::string> order_;  // ProgIDs in the order they connected
  std::map<std::string, Connection> connected_;
};

}  // namespace tessaly::standin::app
