#include "bench/office_profile.h"

#include <fstream>

#include "office/testing/container_writer.h"

namespace tessaly::bench {

namespace {

namespace fs = std::filesystem;
using office::ModuleKind;
namespace writer = office::testing;

void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The code of a module: `procedures` procedures of a few lines each, varied by seed.
std::string Code(int seed, int procedures) {
  std::string code = "Option Explicit\r\n\r\nPrivate m_Total As Currency\r\n\r\n";
  for (int p = 0; p < procedures; ++p) {
    const std::string n = std::to_string(seed * 100 + p);
    code += "' Posts the amounts of batch " + n + " to the ledger.\r\n";
    code += "Public Function PostBatch" + n + "(ByVal customerId As Long) As Currency\r\n";
    code += "    Dim i As Long\r\n    For i = 1 To " + std::to_string(p + 3) + "\r\n";
    code += "        m_Total = m_Total + i * " + std::to_string((seed * 7 + p) % 97) + "\r\n";
    code += "    Next\r\n    PostBatch" + n + " = m_Total\r\nEnd Function\r\n\r\n";
  }
  return code;
}

writer::ProjectPlan ProjectOf(int index) {
  writer::ProjectPlan plan;
  plan.name = "Book" + std::to_string(index);
  const std::string base = std::to_string(index);
  plan.modules = {
      writer::Module("ThisWorkbook",
                     "Attribute VB_Name = \"ThisWorkbook\"\r\n"
                     "Attribute VB_Base = \"0{00020819-0000-0000-C000-000000000046}\"\r\n" +
                         Code(index * 4, 3),
                     ModuleKind::Document),
      writer::Module("modPost" + base,
                     "Attribute VB_Name = \"modPost" + base + "\"\r\n" + Code(index * 4 + 1, 12),
                     ModuleKind::Standard),
      writer::Module("modReport" + base,
                     "Attribute VB_Name = \"modReport" + base + "\"\r\n" + Code(index * 4 + 2, 12),
                     ModuleKind::Standard),
      writer::Module("CLedger" + base,
                     "Attribute VB_Name = \"CLedger" + base + "\"\r\n" + Code(index * 4 + 3, 8),
                     ModuleKind::Class),
  };
  return plan;
}

// The same project as VB6 files: the document module as a class.
void WriteAsFiles(const writer::ProjectPlan& plan, const fs::path& vbp) {
  std::string project = "Type=Exe\r\n";
  for (const writer::ModulePlan& module : plan.modules) {
    const bool isModule = module.kind == ModuleKind::Standard;
    const std::string file = module.name + (isModule ? ".bas" : ".cls");
    project += (isModule ? "Module=" : "Class=") + module.name + "; " + file + "\r\n";
    const std::string header =
        isModule ? "" : "VERSION 1.0 CLASS\r\nBEGIN\r\n  MultiUse = -1  'True\r\nEND\r\n";
    WriteFile(vbp.parent_path() / file, header + module.source);
  }
  project += "Name=\"" + plan.name + "\"\r\n";
  WriteFile(vbp, project);
}

}  // namespace

OfficeProfile MakeOfficeProfile(const fs::path& dir, int documents) {
  const writer::ContainerKind kinds[] = {writer::ContainerKind::Xlsm, writer::ContainerKind::Xls,
                                         writer::ContainerKind::Docm};
  const char* extensions[] = {".xlsm", ".xls", ".docm"};
  const fs::path marker = dir / ("count-" + std::to_string(documents));
  const bool written = fs::exists(marker);
  if (!written) {
    fs::remove_all(dir);
  }
  OfficeProfile profile;
  for (int i = 0; i < documents; ++i) {
    const std::string name = "Book" + std::to_string(i);
    const fs::path document = dir / "documents" / (name + extensions[i % 3]);
    const fs::path vbp = dir / "files" / name / (name + ".vbp");
    if (!written) {
      const writer::ProjectPlan plan = ProjectOf(i);
      WriteFile(document, writer::Document(kinds[i % 3], writer::WriteProjectStreams(plan)));
      WriteAsFiles(plan, vbp);
    }
    profile.documents.push_back(document.string());
    profile.projects.push_back(vbp.string());
  }
  if (!written) {
    WriteFile(marker, "");
  }
  return profile;
}

}  // namespace tessaly::bench
