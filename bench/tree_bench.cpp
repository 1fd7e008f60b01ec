// Prints how long the native tree view takes for large results, beside the portable model alone:
// a search of the document that fills 10,000 and 100,000 hit nodes (in modules of 1,000 hits,
// every tenth on a comment line), and Expand All and Collapse All of the 100,000-hit project.
// Each figure is the best of three runs; the view's include drawing the tree once afterwards.
//   finder_tree_bench [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "com/handles.h"
#include "finder/udui.h"
#include "finder/win32/finder_view.h"
#include "host/memory/settings_store.h"
#include "host/memory/testing/builder.h"
#include "host/win32/platform.h"

using tessaly::finder::udUI;

namespace {

void Pump() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

constexpr int kHitsPerModule = 1000;

// An IDE with one project "Bench" whose standard modules hold that many lines with one hit each.
std::shared_ptr<tessaly::host::memory::MemoryVbe> Codebase(int hits) {
  tessaly::host::memory::IdeBuilder builder;
  builder.Project("Bench");
  for (int m = 0; m * kHitsPerModule < hits; ++m) {
    std::string code;
    for (int h = 0; h < kHitsPerModule && m * kHitsPerModule + h < hits; ++h) {
      code += h % 10 == 0 ? "' Amount carried over\r\n" : "  Total = Total + Amount(i)\r\n";
    }
    builder.Module("Module" + std::to_string(m), code);
  }
  return builder.Build();
}

// Fills the document's tree as the user's search does.
void Search(udUI& document, const std::shared_ptr<tessaly::host::memory::MemoryVbe>& ide) {
  document.SetVBInstance(ide);
  document.Combo1().EditText("Amount");
  document.cmdSearch().Click();
}

double BestOf(int runs, const std::function<void()>& prepare, const std::function<void()>& body) {
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

struct Figures {
  double fill10k;
  double fill100k;
  double expand;
  double collapse;
};

Figures Measure(udUI& document, HWND drawn, int runs) {
  const auto tenThousand = Codebase(10000);
  const auto hundredThousand = Codebase(100000);
  auto settle = [drawn] {
    Pump();
    if (drawn != nullptr) {
      RedrawWindow(drawn, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
  };
  auto selectProject = [&document] {
    document.TreeView1().Select(document.TreeView1().Nodes().Find("keyBench"));
  };
  Figures figures{};
  figures.fill10k = BestOf(
      runs, [] {},
      [&] {
        Search(document, tenThousand);
        settle();
      });
  figures.fill100k = BestOf(
      runs, [] {},
      [&] {
        Search(document, hundredThousand);
        settle();
      });
  figures.expand = BestOf(
      runs,
      [&] {
        selectProject();
        document.cmdCollapse().Click();
        settle();
      },
      [&] {
        document.cmdExpand().Click();
        settle();
      });
  figures.collapse = BestOf(
      runs,
      [&] {
        selectProject();
        document.cmdExpand().Click();
        settle();
      },
      [&] {
        document.cmdCollapse().Click();
        settle();
      });
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  auto platform = std::make_shared<tessaly::host::win32::Win32Platform>();
  auto settings = std::make_shared<tessaly::host::memory::MemorySettingsStore>();

  udUI model(settings, platform);
  const Figures alone = Measure(model, nullptr, runs);

  udUI shown(settings, platform);
  tessaly::com::UniqueHwnd host(CreateWindowExW(0, L"STATIC", L"Orvik Code Finder",
                                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 480, 600,
                                                nullptr, nullptr, nullptr, nullptr));
  RECT client{};
  GetClientRect(host.Get(), &client);
  tessaly::finder::win32::FinderView view(shown, *platform, host.Get(), client,
                                          tessaly::finder::win32::TwipScale::OfScreen());
  view.Show(true);
  Pump();
  const Figures native = Measure(shown, view.Window(), runs);

  std::printf("%-34s %12s %12s %8s\n", "best of runs, milliseconds", "model", "tree view", "ratio");
  const struct {
    const char* name;
    double model;
    double view;
  } rows[] = {{"search filling 10,000 hits", alone.fill10k, native.fill10k},
              {"search filling 100,000 hits", alone.fill100k, native.fill100k},
              {"Expand All, 100,000 nodes", alone.expand, native.expand},
              {"Collapse All, 100,000 nodes", alone.collapse, native.collapse}};
  for (const auto& row : rows) {
    std::printf("%-34s %12.1f %12.1f %8.1f\n", row.name, row.model, row.view,
                row.view / std::max(row.model, 0.001));
  }
  return 0;
}
