#pragma once

// The add-ins registered with the IDE: one key per ProgID under the host's key of
// HKEY_CURRENT_USER, as the IDE lists them.

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::standin::app {

// Where a host lists its add-ins and what the bits of their LoadBehavior mean there.
struct AddInRegistry {
  std::wstring key;  // under HKEY_CURRENT_USER
  std::uint32_t startupBit = 0;
  std::uint32_t commandLineBit = 0;  // 0: the host has no command-line start
  std::uint32_t loadedBit = 0;       // 0: the host does not record whether it is loaded
};

// The VB6 IDE's: Software\Microsoft\Visual Basic\6.0\Addins, 1 at start-up, 4 from the command
// line.
AddInRegistry VisualBasic6AddIns();
// The VBA editor's of this program's bitness: Software\Microsoft\VBA\VBE\6.0\Addins (32-bit)
// or Addins64 (64-bit); 1 loaded, 2 at start-up (3: loaded at start-up).
AddInRegistry VbaAddIns();

struct AddInEntry {
  std::string progId;
  std::string friendlyName;  // the ProgID when the key has none
  std::string description;
  std::uint32_t loadBehavior = 0;
  bool commandLineSafe = false;
  // The meaning of loadBehavior's bits: the VB6 IDE's unless read from another host's key.
  std::uint32_t startupBit = 1;
  std::uint32_t commandLineBit = 4;

  bool LoadsAtStartup() const { return (loadBehavior & startupBit) != 0; }
  bool LoadsFromCommandLine() const { return (loadBehavior & commandLineBit) != 0; }
};

// Every add-in registered under the host's key, in the registry's order of its keys.
std::vector<AddInEntry> ReadAddInRegistry(const AddInRegistry& registry);

// Stores LoadBehavior of the add-in, as the Add-In Manager's check boxes do.
void WriteLoadBehavior(const AddInRegistry& registry, const std::string& progId,
                       std::uint32_t loadBehavior);

}  // namespace tessaly::standin::app
