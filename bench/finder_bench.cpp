// Prints how long one search through the finder document takes for a module with n procedures
// of two hits each, for growing n, with procedure names shown: the time should grow in step
// with n.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "finder/udui.h"
#include "host/memory/settings_store.h"
#include "host/memory/testing/builder.h"
#include "host/memory/testing/recording_platform.h"

int main() {
  using namespace tessaly;
  for (const int n : {1000, 4000, 16000, 64000}) {
    std::string code = "Dim hit\r\n";
    std::vector<code::ProcedureSpan> spans;
    int line = 2;
    for (int p = 0; p < n; ++p) {
      code += "Sub P" + std::to_string(p) + "()\r\n  hit hit\r\nEnd Sub\r\n";
      spans.push_back({"P" + std::to_string(p), host::ProcKind::Proc, line, line + 2});
      line += 3;
    }
    host::memory::IdeBuilder big;
    big.Project("Big").Module("Huge", code);
    for (const auto& span : spans) {
      big.Procedure(span.name, span.firstLine, span.lastLine);
    }
    auto vbe = big.Build();
    finder::udUI ui(std::make_shared<host::memory::MemorySettingsStore>(),
                    std::make_shared<host::memory::RecordingPlatform>());
    ui.SetVBInstance(vbe);
    ui.chShowProcedures().Click();
    ui.Combo1().EditText("hit");

    const auto start = std::chrono::steady_clock::now();
    ui.cmdSearch().Click();
    const auto end = std::chrono::steady_clock::now();
    std::printf("%7d procedures, %7d hits: %8.1f ms, %7lld nodes\n", n, 2 * n + 1,
                std::chrono::duration<double, std::milli>(end - start).count(),
                static_cast<long long>(ui.TreeView1().Nodes().Count()));
  }
  return 0;
}
