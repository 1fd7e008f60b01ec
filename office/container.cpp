#include "office/container.h"

namespace tessaly::office {

Container ContainerOf(std::string_view bytes) {
  constexpr std::string_view kZip = "PK\x03\x04";
  constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  if (bytes.substr(0, kZip.size()) == kZip) {
    return Container::Zip;
  }
  if (bytes.substr(0, kCompoundFile.size()) == kCompoundFile) {
    return Container::CompoundFile;
  }
  return Container::None;
}

}  // namespace tessaly::office
