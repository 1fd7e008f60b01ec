#pragma once

// The add-ins registered with the IDE: one key per ProgID under
// HKEY_CURRENT_USER\Software\Microsoft\Visual Basic\6.0\Addins, as the IDE lists them.

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::standin::app {

struct AddInEntry {
  std::string progId;
  std::string friendlyName;  // the ProgID when the key has none
  std::string description;
  std::uint32_t loadBehavior = 0;  // bit 1: at start-up; bit 4: from the command line
  bool commandLineSafe = false;

  bool LoadsAtStartup() const { return (loadBehavior & 1U) != 0; }
  bool LoadsFromCommandLine() const { return (loadBehavior & 4U) != 0; }
};

// Every registered add-in, in the registry's order of its keys.
std::vector<AddInEntry> ReadAddInRegistry();

// Stores LoadBehavior of the add-in, as the Add-In Manager's check boxes do.
void WriteLoadBehavior(const std::string& progId, std::uint32_t loadBehavior);

}  // namespace tessaly::standin::app
