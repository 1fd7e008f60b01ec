#pragma once

// The key grammar of the result tree, the one format the search writes and navigation reads:
//   project key    "key" + P
//   group key      "keyGroup" + P + "/" + G        (G: group index 0..11)
//   component key  "key" + P + "/" + C
//   procedure key  component key + "/" + R
//   hit key        "key" + P + "/" + C + "/" + SL + "/" + SC + "/" + EL + "/" + EC
// and, for the hits that the command-line finder finds in form descriptions,
//   designer key   "key" + P + "/" + C + "/:" + file line + ":" + SC + ":" + EC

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
// The key of a hit in a form description, at its file line (hit.startLine) and columns.
std::string DesignerHitKey(std::string_view componentKey, const host::FindRange& hit);

// The room WriteHitPositions needs at most: four separators and four 32-bit numbers with signs.
constexpr std::size_t kHitPositionsRoom = std::size_t{4} * 12;
// Writes what a hit key holds after its component key ("/" + SL + "/" + SC + "/" + EL + "/" + EC)
// at out, which has kHitPositionsRoom characters of room; returns the end of what it wrote.
char* WriteHitPositions(char* out, const host::FindRange& hit);

// Writes the hit keys of one component into one small buffer that holds the component's key
// once: a key costs no allocation and no number-to-text conversion of a string.
class HitKeyWriter {
 public:
  explicit HitKeyWriter(std::string_view componentKey);
  // The key of the hit, valid until the next call.
  std::string_view Key(const host::FindRange& hit);

 private:
  std::string buffer_;  // the component key, then the positions of the last hit
  std::size_t prefix_;  // the component key's length
};

// What a hit key holds.
struct HitKeyFields {
  std::string project;
  std::string component;
  host::FindRange position;  // the extent of the hit as the host's search reported it
};

// Reads a hit key back: drops the three-character prefix, splits the rest at every "/", and
// reads fields 0 to 5 (fields after the sixth are ignored). Throws base::Error("Type mismatch")
// when a position is no 32-bit whole number, and base::Error("Subscript out of range") when the
// key has fewer than six fields.
HitKeyFields ReadHitKey(std::string_view key);

}  // namespace tessaly::search
