#pragma once

// Text from files, documents and paths as the finder's text outputs show it: so that a name or a
// line cannot split a record or move the cursor and recolour a terminal, its control characters
// are written out as the warnings write them (host::files::EscapeControls: "\x1B", "\x0A",
// "\u009B"); a tab in a line of code is kept.

#include <string>
#include <string_view>

#include "host/files/text.h"

namespace tessaly::tools {

// Whether a text holds anything that Shown writes out: a C0 control or DEL, or the lead byte of
// a C1 control.
inline bool HoldsControls(std::string_view text, bool keepTabs) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && !(keepTabs && b == '\t')) || b == 0x7F || b == 0xC2) {
      return true;
    }
  }
  return false;
}

// The text with its control characters written out; with keepTabs, its tabs as they are.
inline std::string Shown(std::string_view text, bool keepTabs = false) {
  if (!HoldsControls(text, keepTabs)) {
    return std::string(text);
  }
  if (!keepTabs) {
    return host::files::EscapeControls(text);
  }
  std::string shown;
  for (std::size_t start = 0;;) {
    const std::size_t tab = text.find('\t', start);
    shown += host::files::EscapeControls(text.substr(start, tab - start));
    if (tab == std::string_view::npos) {
      return shown;
    }
    shown += '\t';
    start = tab + 1;
  }
}

// A line of code (a hit's text, a context line) as shown: its tabs kept.
inline std::string ShownLine(std::string_view line) {
  return Shown(line, true);
}

}  // namespace tessaly::tools
