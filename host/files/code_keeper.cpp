#include "host/files/code_keeper.h"

#include "code/utf8.h"

namespace tessaly::host::files {

std::string_view ModuleCode::Code() {
  if (!code_) {
    code_ = HideMemberAttributes(withAttributes_, module_, scratch_);
  }
  return *code_;
}

KeptCode KeepAll(ModuleCode& module) {
  const std::string_view code = module.Code();
  CodeStore& store = module.Store();
  if (module.Decoded() || code::IsAscii(code)) {
    return KeptCode{store.Keep(code), std::nullopt};
  }
  std::size_t replaced = 0;
  char* const out = store.Reserve(code.size() * TextDecoder::kMostBytesPerByte);
  KeptCode kept{store.Commit(module.Decoder().DecodeInto(code, out, &replaced)), std::nullopt};
  module.CountReplaced(replaced);
  return kept;
}

}  // namespace tessaly::host::files
