// The readers of project, group and module files, the code-page decoders and the procedure
// parser: none may crash, and what they return must hold together.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "code/module_text.h"
#include "code/procedures.h"
#include "host/files/description_end.h"
#include "host/files/encoding.h"
#include "host/files/module_file.h"
#include "host/files/project_file.h"

using namespace tessaly;
using namespace tessaly::host;

namespace {

void CheckProcedures(std::string_view source) {
  const code::ModuleText text{std::string(source)};
  const auto spans = code::ParseProcedures(text);
  std::int32_t previous = 0;
  for (const auto& span : spans) {
    if (span.firstLine <= previous || span.lastLine < span.firstLine ||
        span.lastLine > text.CountOfLines() || span.name.empty()) {
      std::abort();
    }
    previous = span.lastLine;
  }
  // Reading only the lines with the procedure words gives what reading every line gives.
  const auto everyLine = code::ParseProceduresLineByLine(text);
  if (everyLine.size() != spans.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (spans[i].name != everyLine[i].name || spans[i].kind != everyLine[i].kind ||
        spans[i].firstLine != everyLine[i].firstLine ||
        spans[i].lastLine != everyLine[i].lastLine) {
      std::abort();
    }
  }
}

// Where a description that starts on the text's second line ends, read the fast way and line by
// line: the same end, or no End both ways.
void CheckDescriptionEnd(std::string_view text) {
  std::size_t top = text.find_first_of("\r\n");
  if (top == std::string_view::npos) {
    return;
  }
  top += text.substr(top, 2) == "\r\n" ? 2 : 1;
  bool fastEnds = true;
  bool plainEnds = true;
  files::DescriptionEnd fast;
  files::DescriptionEnd plain;
  try {
    fast = files::FindDescriptionEnd(text, top, 2);
  } catch (const files::FormatError&) {
    fastEnds = false;
  }
  try {
    plain = files::FindDescriptionEndLineByLine(text, top, 2);
  } catch (const files::FormatError&) {
    plainEnds = false;
  }
  if (fastEnds != plainEnds ||
      (fastEnds && (fast.next != plain.next || fast.lineBreaks != plain.lineBreaks))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static files::TextDecoder windows1252("Windows-1252");
  static files::TextDecoder shiftJis("Shift-JIS");
  static files::TextDecoder utf8("UTF-8");
  const std::string text = windows1252.Decode(bytes);
  (void)shiftJis.Decode(bytes);
  (void)utf8.Decode(bytes);
  // Decoding in place stays within the room it is given, which is exactly that large here.
  for (files::TextDecoder* decoder : {&windows1252, &utf8}) {
    const std::size_t room = size * files::TextDecoder::kMostBytesPerByte;
    const auto out = std::make_unique<char[]>(room + 1);  // + 1: no empty allocation
    if (decoder->DecodeInto(bytes, out.get()) > room) {
      std::abort();
    }
  }

  try {
    const auto project = files::ParseProjectFile(text);
    for (const auto& component : project.components) {
      if (component.path.empty() || component.line < 1) {
        std::abort();
      }
    }
  } catch (const files::FormatError&) {
  }
  try {
    (void)files::ParseGroupFile(text);
  } catch (const files::FormatError&) {
  }
  for (const auto kind :
       {files::ComponentKind::Form, files::ComponentKind::Module, files::ComponentKind::Class,
        files::ComponentKind::UserControl, files::ComponentKind::Designer}) {
    try {
      const auto module = files::ReadModuleFile(text, kind);
      // Only a module or a class may come without a name (its project file names it).
      const bool mayBeNameless =
          kind == files::ComponentKind::Module || kind == files::ComponentKind::Class;
      // Without its member attributes the code is written again line by line, each ending in CR
      // LF: a line that ended in a bare LF or CR grows by a byte, so the code is at most twice
      // the text.
      if ((module.name.empty() && !mayBeNameless) || module.code.size() > 2 * text.size() + 2) {
        std::abort();
      }
      CheckProcedures(module.code);
    } catch (const files::FormatError&) {
    }
  }
  CheckProcedures(text);
  CheckDescriptionEnd(bytes);
  return 0;
}
