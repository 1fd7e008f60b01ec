// The hit-key reader: any text is read or refused with a host error, and a key read back and
// written again reads the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "search/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view key(reinterpret_cast<const char*>(data), size);
  tessaly::search::HitKeyFields fields;
  try {
    fields = tessaly::search::ReadHitKey(key);
  } catch (const tessaly::base::Error&) {
    return 0;
  }
  const auto again = tessaly::search::ReadHitKey(
      tessaly::search::HitKey(fields.project, fields.component, fields.position));
  if (again.project != fields.project || again.component != fields.component ||
      !(again.position == fields.position)) {
    std::abort();
  }
  return 0;
}
