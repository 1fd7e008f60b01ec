/*
 * Holds the parts of file writing that are the same on each system: making the output folder,
 * keeping names clear of Windows devices and drawing random name parts. Make creates the path and
 * hands over to Open, which each system implements for itself. AvoidDeviceName cuts a name at its
 * first dot and lets IsDeviceName judge the part before it.
 */
#include "tools/find/file_writer.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

#include "host/files/paths.h"

namespace tessaly::tools {

namespace {

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDeviceName(std::string_view base) {
  while (!base.empty() && base.back() == ' ') {
    base.remove_suffix(1);
  }
  std::string upper(base);
  for (char& c : upper) {
    c = AsciiUpper(c);
  }
  constexpr std::array<std::string_view, 6> kNamed = {"CON", "PRN",    "AUX",
                                                      "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view name : kNamed) {
    if (upper == name) {
      return true;
    }
  }
  const std::string_view text = upper;
  // COM or LPT alone is no device, and what follows must be a single digit: COM1 matches, COM10
  // does not.
  if (text.size() < 4 || (text.substr(0, 3) != "COM" && text.substr(0, 3) != "LPT")) {
    return false;
  }
  const std::string_view digit = text.substr(3);
  // ¹ ² ³ in UTF-8.
  return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
         digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

OutputFolder OutputFolder::Make(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    throw WriteError("cannot make " + host::files::Utf8Of(dir) + ": " + error.message());
  }
  return Open(dir);
}

std::string AvoidDeviceName(const std::string& fileName) {
  const std::size_t dot = fileName.find('.');
  const std::size_t baseEnd = dot == std::string::npos ? fileName.size() : dot;
  if (!IsDeviceName(std::string_view(fileName).substr(0, baseEnd))) {
    return fileName;
  }
  std::string safe = fileName;
  // Goes after any blanks before the dot: "CON .bas" becomes "CON _.bas", whose base no longer
  // matches.
  safe.insert(baseEnd, "_");
  return safe;
}

std::string RandomNamePart() {
  std::random_device device;
  const std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string part(16, '0');
  for (std::size_t i = 0; i < part.size(); ++i) {
    // Takes the lowest four bits first: bits ending in 0xA3 begin the part with "3a".
    part[i] = kDigits[(bits >> (4 * i)) & 0xF];
  }
  return part;
}

}  // namespace tessaly::tools
