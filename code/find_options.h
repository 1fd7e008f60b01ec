#pragma once

namespace tessaly::code {

// The three options of the IDE's Find: whole words only, letter case, Like pattern.
struct FindOptions {
  bool wholeWord = false;
  bool matchCase = false;
  bool patternSearch = false;

  friend bool operator==(const FindOptions&, const FindOptions&) = default;
};

}  // namespace tessaly::code
