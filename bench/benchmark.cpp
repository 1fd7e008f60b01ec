// Times Tessaly on a large VB6 codebase (see generate.cpp) in one run: loading, then searching
// with each option through the finder document, then the command-line finder end to end beside
// grep -rn and rg -j1 over the same files, and the peak memory against the size of the code.
//
//   tessaly-bench DIR [--find PATH] [--repeat N] [--documents N]
//
// Then Office documents against the same modules as .bas and .cls files: a profile of N
// documents (default 3000) generated under DIR/office, loaded and searched by the command-line
// finder end to end, each kind of input on its own.
//
// Prints figures; it checks nothing. DIR holds Bench.vbg.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/office_profile.h"
#include "finder/udui.h"
#include "host/files/loader.h"
#include "host/memory/ide.h"
#include "host/memory/settings_store.h"
#include "host/platform.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class SilentPlatform : public tessaly::host::Platform {
 public:
  void Beep() override {}
  void SetMousePointer(tessaly::host::MousePointer /*pointer*/) override {}
  void MessageBox(const std::string& /*text*/, const std::string& /*caption*/) override {}
  void LockWindowUpdate(tessaly::host::WindowHandle /*window*/) override {}
  void SetRedraw(tessaly::host::WindowHandle /*window*/, bool /*redraw*/) override {}
};

struct Search {
  const char* label;
  const char* text;
  bool wholeWord;
  bool matchCase;
  bool pattern;
};

const Search kSearches[] = {
    {"literal", "customerid", false, false, false},
    {"match case", "CustomerId", false, true, false},
    {"whole word", "total", true, false, false},
    {"pattern", "Get*Id(", false, false, true},
};

const Search kDense = {"dense module", "DenseHit", false, false, false};

long long CountHits(const tessaly::search::Node* node) {
  long long n = 0;
  for (; node != nullptr; node = node->Next()) {
    n += (node->Tag() == "Code" ? 1 : 0) + CountHits(node->Child());
  }
  return n;
}

// One search through the finder document, as a click on Find; returns the hit count.
long long RunSearch(const std::shared_ptr<tessaly::host::memory::MemoryVbe>& vbe,
                    const Search& search, bool procedures) {
  auto platform = std::make_shared<SilentPlatform>();
  tessaly::finder::udUI document(std::make_shared<tessaly::host::memory::MemorySettingsStore>(),
                                 platform);
  document.SetVBInstance(vbe);
  document.chWholeWord().SetValue(search.wholeWord ? 1 : 0);
  document.chMatchCase().SetValue(search.matchCase ? 1 : 0);
  document.chPatternSearch().SetValue(search.pattern ? 1 : 0);
  document.chShowProcedures().SetValue(procedures ? 1 : 0);
  document.Combo1().SetText(search.text);
  document.cmdSearch().Click();
  return CountHits(document.TreeView1().Nodes().Root());
}

struct ProcessRun {
  double milliseconds = 0;
  long peakKilobytes = 0;
  int status = -1;
};

// Runs a program with its output thrown away; the wall time and the child's peak memory.
ProcessRun Spawn(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const auto& a : command) {
    argv.push_back(const_cast<char*>(a.c_str()));  // NOLINT: posix_spawn's signature
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ProcessRun run;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.milliseconds = MillisecondsSince(start);
  run.peakKilobytes = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// The best of `repeat` runs (the file cache is warm after the first).
ProcessRun Best(const std::vector<std::string>& command, int repeat) {
  ProcessRun best;
  for (int i = 0; i < repeat; ++i) {
    const ProcessRun run = Spawn(command);
    if (i == 0 || run.milliseconds < best.milliseconds) {
      best = run;
    }
    best.peakKilobytes = std::max(best.peakKilobytes, run.peakKilobytes);
  }
  return best;
}

bool OnPath(const std::string& program) {
  return Spawn({program, "--version"}).status == 0;
}

// The command-line finder's filters, designer search and editor output beside its default
// search, for the same text.
void PrintFinderOptions(const std::string& find, const fs::path& group, int repeat) {
  struct Variant {
    const char* label;
    std::vector<std::string> options;
  };
  const Variant variants[] = {
      {"default", {}},
      {"--code", {"--code"}},
      {"--comments", {"--comments"}},
      {"--strings", {"--strings"}},
      {"--designers", {"--designers"}},
      {"--vimgrep", {"--vimgrep"}},
      {"--json", {"--json"}},
  };
  for (const char* text : {"customerid", "total"}) {
    std::printf("tessaly-find options, search %s, best of %d, loading included:\n", text, repeat);
    std::printf("%-14s %12s %10s\n", "options", "ms", "x default");
    double plain = 0;
    for (const Variant& variant : variants) {
      std::vector<std::string> command = {find};
      command.insert(command.end(), variant.options.begin(), variant.options.end());
      command.emplace_back(text);
      command.push_back(group.string());
      const ProcessRun run = Best(command, repeat);
      if (plain == 0) {
        plain = run.milliseconds;
      }
      std::printf("%-14s %12.0f %10.2f\n", variant.label, run.milliseconds,
                  run.milliseconds / plain);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: tessaly-bench DIR [--find PATH] [--repeat N]\n";
    return 2;
  }
  const fs::path dir = argv[1];
  std::string find = TESSALY_FIND_PATH;
  int repeat = 5;
  int documents = 3000;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--find") == 0) {
      find = argv[i + 1];
    } else if (std::strcmp(argv[i], "--repeat") == 0) {
      repeat = std::max(1, std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--documents") == 0) {
      documents = std::max(1, std::atoi(argv[i + 1]));
    }
  }
  const fs::path group = dir / "Bench.vbg";

  // The command line first: a child's peak memory counts the parent's from before its exec, so
  // it is measured while this process is still small.
  // The command line end to end (loading included) beside grep and ripgrep on the same files.
  const bool haveRg = OnPath("rg");
  std::printf("Command line, best of %d, loading included:\n", repeat);
  std::printf("%-12s %12s %10s %10s %10s %10s %12s\n", "search", "tessaly ms", "grep ms", "ratio",
              "rg -j1 ms", "ratio", "peak MB");
  for (const Search& search : kSearches) {
    std::vector<std::string> ours = {find};
    std::vector<std::string> grep = {"grep", "-rn"};
    std::vector<std::string> rg = {"rg", "-j1", "-n", "--no-ignore"};
    if (search.wholeWord) {
      ours.emplace_back("-w");
      grep.emplace_back("-w");
      rg.emplace_back("-w");
    }
    if (search.matchCase) {
      ours.emplace_back("-c");
    } else {
      grep.emplace_back("-i");
      rg.emplace_back("-i");
    }
    if (search.pattern) {
      ours.emplace_back("-p");
      grep.emplace_back("Get.*Id(");
      rg.emplace_back("Get.*Id\\(");
    } else {
      grep.emplace_back("-F");
      rg.emplace_back("-F");
      grep.emplace_back(search.text);
      rg.emplace_back(search.text);
    }
    ours.emplace_back(search.text);
    ours.push_back(group.string());
    grep.push_back(dir.string());
    rg.push_back(dir.string());
    const ProcessRun t = Best(ours, repeat);
    const ProcessRun g = Best(grep, repeat);
    if (haveRg) {
      const ProcessRun r = Best(rg, repeat);
      std::printf("%-12s %12.0f %10.0f %10.2f %10.0f %10.2f %12.1f\n", search.label, t.milliseconds,
                  g.milliseconds, t.milliseconds / g.milliseconds, r.milliseconds,
                  t.milliseconds / r.milliseconds, static_cast<double>(t.peakKilobytes) / 1e3);
    } else {
      std::printf("%-12s %12.0f %10.0f %10.2f %10s %10s %12.1f\n", search.label, t.milliseconds,
                  g.milliseconds, t.milliseconds / g.milliseconds, "-", "-",
                  static_cast<double>(t.peakKilobytes) / 1e3);
    }
    if (t.status != 0) {
      std::printf("  (tessaly-find exited with %d)\n", t.status);
    }
  }
  std::printf("\n");
  PrintFinderOptions(find, group, repeat);
  std::uintmax_t fileBytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      fileBytes += entry.file_size();
    }
  }
  const ProcessRun peak = Spawn({find, "customerid", group.string()});
  std::printf("Peak memory of tessaly-find (literal search): %.1f MB = %.2f x the files\n\n",
              static_cast<double>(peak.peakKilobytes) / 1e3,
              static_cast<double>(peak.peakKilobytes) * 1e3 / static_cast<double>(fileBytes));

  // Office documents against the same modules as files, end to end.
  // Beside the codebase, so that grep and rg above never read it.
  const tessaly::bench::OfficeProfile office = tessaly::bench::MakeOfficeProfile(
      dir.parent_path() / (dir.filename().string() + "-office"), documents);
  std::printf(
      "Office documents (%d: .xlsm, .xls, .docm in turn, 4 modules each) against the same\n"
      "modules as .bas/.cls files with a .vbp each, best of %d, loading included:\n",
      documents, repeat);
  std::printf("%-12s %14s %12s %10s\n", "search", "documents ms", "files ms", "ratio");
  for (const Search& search : {kSearches[0], kSearches[2]}) {
    std::vector<std::string> onDocuments = {find};
    if (search.wholeWord) {
      onDocuments.emplace_back("-w");
    }
    onDocuments.emplace_back(search.text);
    std::vector<std::string> onFiles = onDocuments;
    onDocuments.insert(onDocuments.end(), office.documents.begin(), office.documents.end());
    onFiles.insert(onFiles.end(), office.projects.begin(), office.projects.end());
    const ProcessRun d = Best(onDocuments, repeat);
    const ProcessRun f = Best(onFiles, repeat);
    std::printf("%-12s %14.0f %12.0f %10.2f%s\n", search.label, d.milliseconds, f.milliseconds,
                d.milliseconds / f.milliseconds,
                d.status == f.status ? "" : "  (exit statuses differ!)");
  }
  // Loading alone in this process, one file after the other on one thread (tessaly-find reads
  // documents on a few threads).
  const auto loadOneByOne = [](const std::vector<std::string>& files) {
    tessaly::host::memory::MemoryVbe loaded;
    tessaly::host::files::ProjectLoader loader(loaded, tessaly::host::files::LoadOptions{});
    const auto begin = Clock::now();
    for (const std::string& file : files) {
      loader.Load(file);
    }
    return MillisecondsSince(begin);
  };
  const double documentsMs = loadOneByOne(office.documents);
  const double filesMs = loadOneByOne(office.projects);
  std::printf("%-12s %14.0f %12.0f %10.2f\n\n", "load, 1 thread", documentsMs, filesMs,
              documentsMs / filesMs);

  // Loading.
  auto vbe = std::make_shared<tessaly::host::memory::MemoryVbe>();
  auto start = Clock::now();
  tessaly::host::files::ProjectLoader loader(*vbe, tessaly::host::files::LoadOptions{});
  loader.Load(group);
  const double loadMs = MillisecondsSince(start);
  long long modules = 0;
  long long lines = 0;
  std::uintmax_t codeBytes = 0;
  for (const auto& project : vbe->Projects()->All()) {
    for (const auto& component : project->Components()->All()) {
      if (const auto& module = component->Module()) {
        ++modules;
        lines += module->CountOfLines();
        for (std::int32_t n = 1; n <= module->CountOfLines(); ++n) {
          codeBytes += module->Text().Line(n).size() + 2;
        }
      }
    }
  }
  const double fileMb = static_cast<double>(loader.BytesRead()) / 1e6;
  std::printf("Codebase: %lld modules, %lld code lines, %.1f MB of files (%.1f MB of code)\n",
              modules, lines, fileMb, static_cast<double>(codeBytes) / 1e6);
  std::printf("Load: %.0f ms (%.0f MB/s), %zu warnings\n\n", loadMs, fileMb / loadMs * 1000,
              loader.Warnings().size());

  // Each option through the finder document, with and without procedure names.
  std::printf("%-14s %-12s %10s %10s %12s %10s %12s\n", "search", "text", "hits", "ms", "ns/line",
              "us/hit", "+proc ms");
  std::vector<Search> searches(std::begin(kSearches), std::end(kSearches));
  searches.push_back(kDense);
  for (const Search& search : searches) {
    start = Clock::now();
    const long long hits = RunSearch(vbe, search, false);
    const double plain = MillisecondsSince(start);
    start = Clock::now();
    const long long hitsWithProcedures = RunSearch(vbe, search, true);
    const double withProcedures = MillisecondsSince(start);
    std::printf("%-14s %-12s %10lld %10.1f %12.1f %10.2f %12.1f%s\n", search.label, search.text,
                hits, plain, plain * 1e6 / static_cast<double>(lines),
                hits > 0 ? plain * 1e3 / static_cast<double>(hits) : 0.0, withProcedures,
                hits == hitsWithProcedures ? "" : "  (hit counts differ!)");
  }
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf(
      "\nPeak memory of this process (loaded IDE and every tree): %.1f MB = %.2f x the "
      "files\n",
      static_cast<double>(self.ru_maxrss) / 1e3,
      static_cast<double>(self.ru_maxrss) * 1e3 / static_cast<double>(loader.BytesRead()));

  return 0;
}
