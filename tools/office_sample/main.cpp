// tessaly-office-sample OUT.xlsm PROJECT FILE...: writes a macro-enabled workbook (or, by OUT's
// extension, a .xlsb, .docm, .pptm, .xls, .doc or a vbaProject.bin on its own) whose VBA
// project holds the given VB6 module files (.bas as standard modules, .cls as class modules,
// each stored from its Attribute VB_Name line on, as the VBA editor stores them) and a
// ThisWorkbook document module. It makes the sample document of examples/; the workbook has
// no sheets' data, only the parts its VBA project needs.

#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "office/testing/container_writer.h"

namespace {

using tessaly::office::ModuleKind;
namespace writer = tessaly::office::testing;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

writer::ModulePlan ModuleOf(const std::string& path) {
  const std::string text = ReadFile(path);
  const std::size_t start = text.find("Attribute VB_Name = \"");
  if (start == std::string::npos) {
    throw std::runtime_error(path + " has no Attribute VB_Name");
  }
  const std::size_t nameStart = start + 21;
  const std::string name = text.substr(nameStart, text.find('"', nameStart) - nameStart);
  const bool isClass = path.size() > 4 && path.substr(path.size() - 4) == ".cls";
  return writer::Module(name, text.substr(start),
                        isClass ? ModuleKind::Class : ModuleKind::Standard);
}

// The kind of document a file name asks for by its extension.
writer::ContainerKind KindOf(const std::string& path) {
  static const std::pair<const char*, writer::ContainerKind> kKinds[] = {
      {".xlsm", writer::ContainerKind::Xlsm},        {".xlsb", writer::ContainerKind::Xlsb},
      {".docm", writer::ContainerKind::Docm},        {".pptm", writer::ContainerKind::Pptm},
      {".xls", writer::ContainerKind::Xls},          {".doc", writer::ContainerKind::Doc},
      {".bin", writer::ContainerKind::VbaProjectBin}};
  for (const auto& [extension, kind] : kKinds) {
    const std::string_view end(extension);
    if (path.size() > end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0) {
      return kind;
    }
  }
  throw std::runtime_error(path + ": not a file name of a kind written here (.xlsm, .xlsb, " +
                           ".docm, .pptm, .xls, .doc, .bin)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "Usage: tessaly-office-sample OUT.xlsm PROJECT FILE...\n";
    return 2;
  }
  try {
    writer::ProjectPlan plan;
    plan.name = argv[2];
    plan.modules.push_back(writer::Module(
        "ThisWorkbook",
        "Attribute VB_Name = \"ThisWorkbook\"\r\n"
        "Attribute VB_Base = \"0{00020819-0000-0000-C000-000000000046}\"\r\n"
        "Attribute VB_GlobalNameSpace = False\r\nAttribute VB_Creatable = False\r\n"
        "Attribute VB_PredeclaredId = True\r\nAttribute VB_Exposed = True\r\n"
        "Attribute VB_TemplateDerived = False\r\nAttribute VB_Customizable = True\r\n"
        "Option Explicit\r\n\r\n' Shows the opening balance when the workbook opens.\r\n"
        "Private Sub Workbook_Open()\r\n    Application.StatusBar = \"Opening balance: 0\"\r\n"
        "End Sub\r\n",
        ModuleKind::Document));
    for (int i = 3; i < argc; ++i) {
      plan.modules.push_back(ModuleOf(argv[i]));
    }
    const std::string bytes = writer::Document(KindOf(argv[1]), writer::WriteProjectStreams(plan));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      throw std::runtime_error(std::string("cannot write ") + argv[1]);
    }
  } catch (const std::exception& e) {
    std::cerr << "tessaly-office-sample: " << e.what() << '\n';
    return 2;
  }
  return 0;
}
