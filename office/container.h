#pragma once

#include <cstddef>
#include <string_view>

namespace tessaly::office {

// The containers of Office documents, told apart by their first bytes.
enum class Container { None, Zip, CompoundFile };

Container ContainerOf(std::string_view bytes);

// Whether the bytes begin as a zip package or a compound file does: an Office document,
// recognised by content whatever the file's extension.
inline bool IsOfficeContainer(std::string_view bytes) {
  return ContainerOf(bytes) != Container::None;
}

// The most bytes ContainerOf looks at.
inline constexpr std::size_t kContainerSignatureBytes = 8;

}  // namespace tessaly::office
