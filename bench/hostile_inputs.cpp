/*
 * Builds search inputs of extreme size or nesting in one folder and returns, for each case, a
 * label and the command-line arguments that run it. Files are written only when absent, so a
 * second call on the same folder reuses them and just rebuilds the list. After changing how a file
 * is generated, delete the old copy, or the old content stays in use.
 */
#include "bench/hostile_inputs.h"

#include <fstream>
#include <string>

#include "office/testing/container_writer.h"
#include "office/testing/project_writer.h"

namespace tessaly::bench {

namespace fs = std::filesystem;
namespace writer = office::testing;

namespace {

void WriteOnce(const fs::path& file, const std::string& bytes) {
  if (!fs::exists(file)) {
    std::ofstream(file, std::ios::binary) << bytes;
  }
}

std::string Project(const std::string& name, const std::string& component) {
  return "Type=Exe\r\n" + component + "\r\nName=\"" + name + "\"\r\n";
}

}  // namespace

std::vector<HostileInput> MakeHostileInputs(const fs::path& dir) {
  fs::create_directories(dir);
  const fs::path book = dir / "Modules25000.xls";
  // WriteOnce would check too, but only after its arguments had been evaluated; this test avoids
  // building 25,000 modules for nothing.
  if (!fs::exists(book)) {
    writer::ProjectPlan plan;
    for (int i = 0; i < 25000; ++i) {
      const std::string name = "M" + std::to_string(i);
      // Each body holds just its own name in a comment, so of these bodies only the last contains
      // M24999.
      plan.modules.push_back(
          writer::Module(name, "' " + name + "\r\n", office::ModuleKind::Standard));
    }
    WriteOnce(book,
              writer::Document(writer::ContainerKind::Xls, writer::WriteProjectStreams(plan)));
  }

  constexpr int kDepth = 100000;
  std::string deep = "VERSION 5.00\r\nBegin VB.Form frmDeep\r\n";
  for (int i = 0; i < kDepth; ++i) {
    deep += "BeginProperty P" + std::to_string(i) + "\r\n  Tag = \"y\"\r\n";
  }
  // The label sits inside all 100,000 open properties, as their EndProperty lines follow it.
  deep += "Begin VB.Label lblInner\r\n  Caption = \"Total\"\r\nEnd\r\n";
  for (int i = 0; i < kDepth; ++i) {
    deep += "EndProperty\r\n";
  }
  WriteOnce(dir / "frmDeep.frm", deep + "End\r\nAttribute VB_Name = \"frmDeep\"\r\n");
  WriteOnce(dir / "Deep.vbp", Project("Deep", "Form=frmDeep.frm"));

  WriteOnce(dir / "frmLong.frm", "VERSION 5.00\r\nBegin VB.Form frmLong\r\n  Caption = \"" +
                                     std::string(80000, 'a') +
                                     "\"\r\nEnd\r\nAttribute VB_Name = \"frmLong\"\r\n");
  WriteOnce(dir / "LongValue.vbp", Project("LongValue", "Form=frmLong.frm"));

  WriteOnce(dir / "modLong.bas", "Attribute VB_Name = \"modLong\"\r\n' " + std::string(40000, 'a') +
                                     "\r\n" + "Sub Balance()\r\nEnd Sub\r\n");
  WriteOnce(dir / "LongLine.vbp", Project("LongLine", "Module=modLong; modLong.bas"));

  const fs::path sparse = dir / "sparse-baseline.txt";
  if (!fs::exists(sparse)) {
    // The temporary stream closes at the end of this statement, so the header is on disk before
    // the resize extends the file with zeros to 8 * 2^30 bytes. The shift needs the 64-bit type,
    // since it would overflow an int.
    std::ofstream(sparse, std::ios::binary) << "# tessaly-find baseline 1\n";
    fs::resize_file(sparse, std::uintmax_t{8} << 30);
  }

  // Not created here: the --write-baseline case names it as output, so that case must stay ahead
  // of the gate that reads it.
  const std::string baseline = (dir / "known.txt").string();
  return {
      {"document of 25,000 modules", {"--count", "M24999", book.string()}},
      {"100,000 BeginProperty levels",
       {"--designers", "--count", "Total", (dir / "Deep.vbp").string()}},
      {"80 KB value, 80,000 hits",
       {"--designers", "--count", "a", (dir / "LongValue.vbp").string()}},
      {"40 KB line, write baseline",
       {"--count", "--write-baseline", baseline, "a", (dir / "LongLine.vbp").string()}},
      {"40 KB line, baseline gate", {"--baseline", baseline, "a", (dir / "LongLine.vbp").string()}},
      {"8 GiB sparse baseline",
       {"--baseline", sparse.string(), "a", (dir / "LongLine.vbp").string()}},
      {"-C 1000000000", {"-C", "1000000000", "Balance", (dir / "LongLine.vbp").string()}},
  };
}

}  // namespace tessaly::bench
