#pragma once

// The key grammar of the result tree, the one format the search writes and navigation reads:
//   project key    "key" + P
//   group key      "keyGroup" + P + "/" + G        (G: group index, one digit 0..7)
//   component key  "key" + P + "/" + C
//   procedure key  component key + "/" + R
//   hit key        "key" + P + "/" + C + "/" + SL + "/" + SC + "/" + EL + "/" + EC

#include <string>
#include <string_view>

#include "host/ide.h"

namespace tessaly::search {

std::string ProjectKey(std::string_view project);
std::string GroupKey(std::string_view project, int groupIndex);
std::string ComponentKey(std::string_view project, std::string_view component);
std::string ProcedureKey(std::string_view componentKey, std::string_view procedure);
std::string HitKey(std::string_view project, std::string_view component,
                   const host::FindRange& hit);

// Writes the hit keys of one component: its key and the four positions written at once into a
// small buffer, so that a key costs one allocation, its own.
class HitKeyWriter {
 public:
  // componentKey must outlive the writer.
  explicit HitKeyWriter(std::string_view componentKey) : componentKey_(componentKey) {}
  std::string Key(const host::FindRange& hit) const;

 private:
  std::string_view componentKey_;
};

// What a hit key holds.
struct HitKeyFields {
  std::string project;
  std::string component;
  host::FindRange position;  // the extent of the hit as the host's search reported it
};

// Reads a hit key back: drops the three-character prefix, splits the rest at every "/", and
// reads fields 0 to 5 (fields after the sixth are ignored). Throws HostError("Type mismatch")
// when a position is no 32-bit whole number, and HostError("Subscript out of range") when the
// key has fewer than six fields.
HitKeyFields ReadHitKey(std::string_view key);

}  // namespace tessaly::search
