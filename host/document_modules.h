#pragma once

// Which application's folder the document modules of an Office document go in, told by the
// document's file name as the VBA editor reports it (VBProject.FileName).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/ide.h"

namespace tessaly::host {

// The document module type number (kExcelDocumentModule, ...) of the document of that file name
// (a path or a bare name), by the extensions each application opens; kOtherDocumentModule for any
// other name, an empty one included (a document never saved).
inline std::int32_t DocumentModuleTypeOf(std::string_view fileName) {
  const std::size_t dot = fileName.find_last_of(".\\/");
  if (dot == std::string_view::npos || fileName[dot] != '.') {
    return kOtherDocumentModule;
  }
  std::string extension(fileName.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  struct Entry {
    std::string_view extension;
    std::int32_t type;
  };
  static constexpr std::array<Entry, 26> kExtensions = {{
      {"xls", kExcelDocumentModule},       {"xlsm", kExcelDocumentModule},
      {"xlsb", kExcelDocumentModule},      {"xlsx", kExcelDocumentModule},
      {"xlt", kExcelDocumentModule},       {"xltm", kExcelDocumentModule},
      {"xla", kExcelDocumentModule},       {"xlam", kExcelDocumentModule},
      {"doc", kWordDocumentModule},        {"docm", kWordDocumentModule},
      {"docx", kWordDocumentModule},       {"dot", kWordDocumentModule},
      {"dotm", kWordDocumentModule},       {"dotx", kWordDocumentModule},
      {"ppt", kPowerPointDocumentModule},  {"pptm", kPowerPointDocumentModule},
      {"pptx", kPowerPointDocumentModule}, {"pot", kPowerPointDocumentModule},
      {"potm", kPowerPointDocumentModule}, {"pps", kPowerPointDocumentModule},
      {"ppsm", kPowerPointDocumentModule}, {"ppa", kPowerPointDocumentModule},
      {"ppam", kPowerPointDocumentModule}, {"xltx", kExcelDocumentModule},
      {"potx", kPowerPointDocumentModule}, {"ppsx", kPowerPointDocumentModule},
  }};
  for (const Entry& entry : kExtensions) {
    if (entry.extension == extension) {
      return entry.type;
    }
  }
  return kOtherDocumentModule;
}

}  // namespace tessaly::host
