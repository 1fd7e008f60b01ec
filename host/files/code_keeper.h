#pragma once

// What the loader keeps of a module's code. The loader reads a module file, its header and the
// code after it; a keeper that the program supplies decides what of that code the module gets.
// Without one every module keeps all of its code, decoded (KeepAll), as the IDE does.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/module_text.h"
#include "code/procedures.h"
#include "host/files/code_store.h"
#include "host/files/encoding.h"
#include "host/files/module_file.h"

namespace tessaly::host::files {

// The code of one module file as the loader read it, before anything of it is kept: valid while
// the keeper looks at it, on the worker that read it.
class ModuleCode {
 public:
  ModuleCode(std::string_view withAttributes, ModuleFile& module, std::string& scratch,
             TextDecoder& decoder, bool decoded, CodeStore& store)
      : withAttributes_(withAttributes),
        module_(module),
        scratch_(scratch),
        decoder_(decoder),
        decoded_(decoded),
        store_(store) {}

  // The code with its member Attribute lines, as the file holds it after its header.
  std::string_view WithAttributes() const { return withAttributes_; }
  // The code as the code pane shows it: the member Attribute lines taken out (once, when first
  // asked; the module's hidden lines are counted then).
  std::string_view Code();
  // Whether the code is UTF-8 already: decoded whole before its header was read, as a code page
  // that does not keep ASCII needs. Otherwise it is in the file's code page, which Decoder()
  // decodes, and its ASCII bytes are its characters.
  bool Decoded() const { return decoded_; }
  TextDecoder& Decoder() const { return decoder_; }
  // The store of the worker that read the module, which keeps the code that the module gets.
  CodeStore& Store() const { return store_; }
  // Counts bytes of the code that are no text in the code page, read as U+FFFD (a warning).
  void CountReplaced(std::size_t count) { replaced_ += count; }
  std::size_t Replaced() const { return replaced_; }

 private:
  std::string_view withAttributes_;
  std::optional<std::string_view> code_;
  ModuleFile& module_;
  std::string& scratch_;
  TextDecoder& decoder_;
  bool decoded_;
  CodeStore& store_;
  std::size_t replaced_ = 0;
};

// What a module keeps of its code.
struct KeptCode {
  code::ModuleText code;
  // Its procedure spans when the keeper read them; none: the module reads them from its code.
  std::optional<std::vector<code::ProcedureSpan>> procedures;
};

class CodeKeeper {
 public:
  CodeKeeper() = default;
  CodeKeeper(const CodeKeeper&) = delete;
  CodeKeeper& operator=(const CodeKeeper&) = delete;
  virtual ~CodeKeeper() = default;

  // Called on the workers that read the modules, several at once.
  virtual KeptCode Keep(ModuleCode& module) const = 0;
};

// All of the code as the code pane shows it, decoded.
KeptCode KeepAll(ModuleCode& module);

}  // namespace tessaly::host::files
