// Times Tessaly on a generated VB6 codebase (see generate.cpp) and prints the figures; it checks
// nothing. In one run:
//   - the command-line finder end to end (loading included) beside ripgrep on the same files,
//     each search at one thread (against rg -j1) and at all cores (against plain rg): medians of
//     paired runs, output written to a file as a user's terminal or pipe would take it; and the
//     ratios of --procedures to the same search without and of a pattern without a literal to
//     one with, from runs of the two in turn;
//   - the peak memory of the command-line finder with 100,000 hits, against the files on disk;
//   - in-process, once loaded: loading on one thread and on all, each search through the finder
//     document, and 100,000 hits found and put into the tree against the bare scan;
//   - loading 10,000, 20,000 and 40,000 small components, which must grow in step;
//   - Office documents against the same modules as .bas and .cls files: a profile of N
//     documents (default 3000, 0 for none) generated beside DIR, loaded and searched by the
//     command-line finder end to end, each kind of input on its own;
//   - inputs that once cost far more than they hold (bench/hostile_inputs.h), end to end.
//
//   tessaly-bench DIR [--find PATH] [--repeat N] [--label TEXT] [--documents N]
//
// DIR holds Bench.vbg.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/hostile_inputs.h"
#include "bench/office_profile.h"
#include "finder/udui.h"
#include "host/files/loader.h"
#include "host/memory/ide.h"
#include "host/memory/settings_store.h"
#include "host/platform.h"
#include "search/tree_sink.h"
#include "tools/find/thread_pool.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tessaly::host::memory::MemoryVbe;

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
  void SetClipboardText(const std::string& /*text*/) override {}
};

// One kind of search, for tessaly-find and for ripgrep.
struct Search {
  const char* label;
  const char* text;
  bool wholeWord;
  bool matchCase;
  bool pattern;
  bool procedures;
  const char* regex;  // rg's form of a pattern; literal searches are given to rg with -F
};

const Search kSearches[] = {
    {"literal, case ignored", "customerid", false, false, false, false, nullptr},
    {"match case", "CustomerId", false, true, false, false, nullptr},
    {"whole word", "total", true, false, false, false, nullptr},
    {"pattern with a literal", "Get*(", false, false, true, false, "Get.*\\("},
    {"pattern without one", "[A-Z]#", false, false, true, false, "[A-Z][0-9]"},
    {"with procedure names", "customerid", false, false, false, true, nullptr},
};
constexpr std::size_t kPlain = 0;
constexpr std::size_t kWithLiteral = 3;
constexpr std::size_t kWithoutLiteral = 4;
constexpr std::size_t kProcedures = 5;

long long CountHits(const tessaly::search::Node* node) {
  long long n = 0;
  for (; node != nullptr; node = node->Next()) {
    n += (node->Tag() == "Code" ? 1 : 0) + CountHits(node->Child());
  }
  return n;
}

struct ProcessRun {
  double milliseconds = 0;
  long peakKilobytes = 0;
  int status = -1;
};

// Runs a program with its output written to `output` (a file, as a terminal or pipe takes it:
// some programs stop at the first match when their output is /dev/null); the wall time and the
// child's peak memory.
ProcessRun Spawn(const std::vector<std::string>& command, const std::string& output) {
  std::vector<char*> argv;
  for (const auto& a : command) {
    argv.push_back(const_cast<char*>(a.c_str()));  // NOLINT: posix_spawn's signature
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

// The peak memory of a child that posix_spawn starts is at least this process's own: the child
// shares this process's memory until it runs its program, and the kernel keeps the larger peak.
// So a run whose peak is wanted goes through a fresh copy of this program (PeakOfChild), which
// forks the command from its own small memory and writes the command's wall time and peak to a
// file.
constexpr const char* kPeakOfOption = "--peak-of";

ProcessRun SpawnForPeak(const std::vector<std::string>& command, const std::string& output) {
  const fs::path report = fs::path(output).concat(".peak");
  std::vector<std::string> through = {"/proc/self/exe", kPeakOfOption, report.string()};
  through.insert(through.end(), command.begin(), command.end());
  ProcessRun run = Spawn(through, output);
  std::ifstream in(report);
  if (!(in >> run.milliseconds >> run.peakKilobytes)) {
    run = ProcessRun{};
  }
  return run;
}

// This program as run by SpawnForPeak: runs the command in a child of its own and writes its
// wall time in milliseconds and its peak in kilobytes to `report`; exits as the command did.
int PeakOfChild(const char* report, char** command) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    return 127;
  }
  if (pid == 0) {
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    return 127;
  }
  std::ofstream(report) << MillisecondsSince(start) << ' ' << usage.ru_maxrss << '\n';
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<std::string> OursFor(const std::string& find, const Search& search,
                                 const std::string& threads, const fs::path& group) {
  // No --threads: the default, one thread per core.
  std::vector<std::string> command = {find};
  if (!threads.empty()) {
    command.insert(command.end(), {"--threads", threads});
  }
  if (search.wholeWord) {
    command.emplace_back("-w");
  }
  if (search.matchCase) {
    command.emplace_back("-c");
  }
  if (search.pattern) {
    command.emplace_back("-p");
  }
  if (search.procedures) {
    command.emplace_back("-P");
  }
  command.emplace_back(search.text);
  command.push_back(group.string());
  return command;
}

std::vector<std::string> RgFor(const Search& search, bool oneThread, const fs::path& dir) {
  std::vector<std::string> command = {"rg", "-n", "--no-ignore"};
  if (oneThread) {
    command.emplace_back("-j1");
  }
  if (search.wholeWord) {
    command.emplace_back("-w");
  }
  if (!search.matchCase) {
    command.emplace_back("-i");
  }
  if (search.regex != nullptr) {
    command.emplace_back(search.regex);
  } else {
    command.emplace_back("-F");
    command.emplace_back(search.text);
  }
  command.push_back(dir.string());
  return command;
}

// The medians, in ms, of one search: tessaly-find and rg at one thread and at all cores.
struct Timings {
  double ours1 = 0, rg1 = 0, oursAll = 0, rgAll = 0;
  int status = 0;
};

Timings TimeSearch(const std::string& find, const Search& search, const fs::path& dir,
                   const std::string& output, int repeat) {
  const fs::path group = dir / "Bench.vbg";
  const auto ours1 = OursFor(find, search, "1", group);
  const auto oursAll = OursFor(find, search, "", group);
  const auto rg1 = RgFor(search, true, dir);
  const auto rgAll = RgFor(search, false, dir);
  std::vector<double> t[4];
  Timings timings;
  // Paired: each round runs all four one after the other, so that the load of the machine
  // falls on all alike.
  for (int i = 0; i < repeat; ++i) {
    const ProcessRun a = Spawn(ours1, output);
    timings.status = a.status;
    t[0].push_back(a.milliseconds);
    t[1].push_back(Spawn(rg1, output).milliseconds);
    t[2].push_back(Spawn(oursAll, output).milliseconds);
    t[3].push_back(Spawn(rgAll, output).milliseconds);
  }
  timings.ours1 = Median(t[0]);
  timings.rg1 = Median(t[1]);
  timings.oursAll = Median(t[2]);
  timings.rgAll = Median(t[3]);
  return timings;
}

// The median of the ratios of a's time to b's over `pairs` runs of each in turn: the load of
// the machine falls on both alike, a steadier figure than two medians taken apart.
double PairedRatio(const std::vector<std::string>& a, const std::vector<std::string>& b,
                   const std::string& output, int pairs) {
  std::vector<double> ratios;
  for (int i = 0; i < pairs; ++i) {
    const double first = Spawn(a, output).milliseconds;
    const double second = Spawn(b, output).milliseconds;
    ratios.push_back(first / second);
  }
  return Median(ratios);
}

std::uintmax_t BytesBelow(const fs::path& dir) {
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
      bytes += entry.file_size();
    }
  }
  return bytes;
}

std::shared_ptr<MemoryVbe> LoadGroup(const fs::path& file, tessaly::host::TaskRunner* tasks,
                                     double& milliseconds) {
  auto vbe = std::make_shared<MemoryVbe>();
  const auto start = Clock::now();
  tessaly::host::files::ProjectLoader loader(vbe->Model(),
                                             tessaly::host::files::LoadOptions{.tasks = tasks});
  loader.Load(file);
  milliseconds = MillisecondsSince(start);
  return vbe;
}

// One search through the finder document, as a click on Find; returns the hit count.
long long RunDocumentSearch(const std::shared_ptr<MemoryVbe>& vbe, const Search& search) {
  auto platform = std::make_shared<SilentPlatform>();
  tessaly::finder::udUI document(std::make_shared<tessaly::host::memory::MemorySettingsStore>(),
                                 platform);
  document.SetVBInstance(vbe);
  document.chWholeWord().SetValue(search.wholeWord ? 1 : 0);
  document.chMatchCase().SetValue(search.matchCase ? 1 : 0);
  document.chPatternSearch().SetValue(search.pattern ? 1 : 0);
  document.chShowProcedures().SetValue(search.procedures ? 1 : 0);
  document.Combo1().SetText(search.text);
  document.cmdSearch().Click();
  return CountHits(document.TreeView1().Nodes().Root());
}

// The walk of the search with the module's Find alone, no tree: the floor for the in-process
// figure. Stops after `most` matches.
long long BareScan(MemoryVbe& vbe, const std::string& text, long long most) {
  long long found = 0;
  for (const auto& project : vbe.Projects()->All()) {
    for (const auto& component : project->Components()->All()) {
      const auto& module = component->Module();
      if (!module || component->Type() == tessaly::host::kResFile ||
          component->Type() == tessaly::host::kRelatedDocument) {
        continue;
      }
      tessaly::host::FindRange range{1, 1, -1, -1};
      while (found < most && module->Find(text, range, false, false, false)) {
        ++found;
        range = {range.startLine, range.startColumn + 1, -1, -1};
      }
    }
  }
  return found;
}

// A project of `count` small components below dir, written once.
fs::path ManyComponents(const fs::path& dir, int count) {
  const fs::path project = dir / ("Many" + std::to_string(count) + ".vbp");
  if (fs::exists(project)) {
    return project;
  }
  fs::create_directories(dir / "m");
  std::string vbp = "Type=Exe\r\nName=\"Many\"\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string name = "m" + std::to_string(i);
    vbp += "Module=" + name + "; m\\" + name + ".bas\r\n";
    const fs::path file = dir / "m" / (name + ".bas");
    if (!fs::exists(file)) {
      std::ofstream(file, std::ios::binary) << "Attribute VB_Name = \"" << name
                                            << "\"\r\nSub A()\r\n  x = " << i << "\r\nEnd Sub\r\n";
    }
  }
  std::ofstream(project, std::ios::binary) << vbp;
  return project;
}

// The command-line finder's filters, designer search and editor output beside its default
// search, for the same text.
void PrintFinderOptions(const std::string& find, const fs::path& group, const std::string& output,
                        int repeat) {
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
    std::printf("\ntessaly-find options, search %s, medians of %d, loading included:\n", text,
                repeat);
    std::printf("%-14s %12s %10s\n", "options", "ms", "x default");
    double plain = 0;
    for (const Variant& variant : variants) {
      std::vector<std::string> command = {find};
      command.insert(command.end(), variant.options.begin(), variant.options.end());
      command.emplace_back(text);
      command.push_back(group.string());
      std::vector<double> runs;
      for (int i = 0; i < repeat; ++i) {
        runs.push_back(Spawn(command, output).milliseconds);
      }
      const double ms = Median(runs);
      if (plain == 0) {
        plain = ms;
      }
      std::printf("%-14s %12.0f %10.2f\n", variant.label, ms, ms / plain);
    }
  }
}

// Office documents against the same modules as files, end to end, then their loading alone.
void OfficeDocuments(const fs::path& dir, const std::string& find, const std::string& output,
                     int documents, int repeat) {
  // Beside the codebase, so that rg above never reads it.
  const tessaly::bench::OfficeProfile office = tessaly::bench::MakeOfficeProfile(
      dir.parent_path() / (dir.filename().string() + "-office"), documents);
  std::printf(
      "\nOffice documents (%d: .xlsm, .xls, .docm in turn, 4 modules each) against the same\n"
      "modules as .bas/.cls files with a .vbp each, medians of %d, loading included:\n",
      documents, repeat);
  std::printf("%-24s %14s %12s %10s\n", "search", "documents ms", "files ms", "ratio");
  for (const Search& search : {kSearches[0], kSearches[2]}) {
    std::vector<std::string> onDocuments = {find};
    if (search.wholeWord) {
      onDocuments.emplace_back("-w");
    }
    onDocuments.emplace_back(search.text);
    std::vector<std::string> onFiles = onDocuments;
    onDocuments.insert(onDocuments.end(), office.documents.begin(), office.documents.end());
    onFiles.insert(onFiles.end(), office.projects.begin(), office.projects.end());
    std::vector<double> d;
    std::vector<double> f;
    bool sameStatus = true;
    for (int i = 0; i < repeat; ++i) {
      const ProcessRun a = Spawn(onDocuments, output);
      const ProcessRun b = Spawn(onFiles, output);
      d.push_back(a.milliseconds);
      f.push_back(b.milliseconds);
      sameStatus = sameStatus && a.status == b.status;
    }
    std::printf("%-24s %14.0f %12.0f %10.2f%s\n", search.label, Median(d), Median(f),
                Median(d) / Median(f), sameStatus ? "" : "  (exit statuses differ!)");
  }
  // Loading alone in this process, one file after the other on one thread (tessaly-find reads
  // documents on a few threads).
  const auto loadOneByOne = [](const std::vector<std::string>& files) {
    MemoryVbe loaded;
    tessaly::host::files::ProjectLoader loader(loaded.Model(), tessaly::host::files::LoadOptions{});
    const auto begin = Clock::now();
    for (const std::string& file : files) {
      loader.Load(file);
    }
    return MillisecondsSince(begin);
  };
  const double documentsMs = loadOneByOne(office.documents);
  const double filesMs = loadOneByOne(office.projects);
  std::printf("%-24s %14.0f %12.0f %10.2f\n", "load, 1 thread", documentsMs, filesMs,
              documentsMs / filesMs);
}

// Inputs that once cost far more than they hold, each end to end.
void HostileInputs(const fs::path& dir, const std::string& find, const std::string& output,
                   int repeat) {
  const std::vector<tessaly::bench::HostileInput> inputs =
      tessaly::bench::MakeHostileInputs(dir.parent_path() / (dir.filename().string() + "-hostile"));
  std::printf("\nInputs that once cost far more than they hold, medians of %d:\n", repeat);
  std::printf("%-32s %10s %12s\n", "input", "ms", "peak MB");
  for (const tessaly::bench::HostileInput& input : inputs) {
    std::vector<std::string> command = {find};
    command.insert(command.end(), input.arguments.begin(), input.arguments.end());
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < repeat; ++i) {
      const ProcessRun run = SpawnForPeak(command, output);
      times.push_back(run.milliseconds);
      peak = std::max(peak, run.peakKilobytes);
    }
    std::printf("%-32s %10.0f %12.1f\n", input.label.c_str(), Median(times),
                static_cast<double>(peak) / 1e3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* const usage =
      "usage: tessaly-bench DIR [--find PATH] [--repeat N] [--label TEXT] [--documents N]\n"
      "DIR holds the codebase that tessaly-bench-generate wrote (Bench.vbg and its projects).\n";
  if (argc >= 4 && std::strcmp(argv[1], kPeakOfOption) == 0) {
    return PeakOfChild(argv[2], argv + 3);
  }
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << usage;
    return 0;
  }
  if (argc < 2 || argc % 2 != 0) {
    std::cerr << usage;
    return 2;
  }
  const fs::path dir = argv[1];
  std::string find = TESSALY_FIND_PATH;
  std::string label = dir.filename().string();
  int repeat = 7;
  int documents = 3000;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--find") == 0) {
      find = argv[i + 1];
    } else if (std::strcmp(argv[i], "--repeat") == 0) {
      repeat = std::max(1, std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--label") == 0) {
      label = argv[i + 1];
    } else if (std::strcmp(argv[i], "--documents") == 0) {
      documents = std::max(0, std::atoi(argv[i + 1]));
    } else {
      std::cerr << "tessaly-bench: unknown option " << argv[i] << "\n" << usage;
      return 2;
    }
  }
  std::error_code noGroup;
  if (!fs::is_regular_file(dir / "Bench.vbg", noGroup)) {
    std::cerr << "tessaly-bench: " << (dir / "Bench.vbg").string()
              << " is missing: write the codebase first (tessaly-bench-generate DIR)\n";
    return 2;
  }
  const fs::path group = dir / "Bench.vbg";
  const std::string output = (dir.parent_path() / ".bench-output").string();
  const std::uintmax_t fileBytes = BytesBelow(dir);
  const std::size_t cores = tessaly::tools::ThreadPool::Cores();

  // The command line first: a child's peak memory counts the parent's from before its exec, so
  // it is measured while this process is still small.
  std::printf("== %s: %.1f MB of files; %zu cores; medians of %d paired runs, loading included\n",
              label.c_str(), static_cast<double>(fileBytes) / 1e6, cores, repeat);
  std::printf("%-24s %9s %9s %7s   %9s %9s %7s\n", "search", "tessaly", "rg -j1", "ratio",
              "tessaly", "rg", "ratio");
  std::printf("%-24s %9s %9s %7s   %9s %9s %7s\n", "", "-j1 ms", "ms", "", "all ms", "ms", "");
  for (const Search& search : kSearches) {
    const Timings t = TimeSearch(find, search, dir, output, repeat);
    std::printf("%-24s %9.1f %9.1f %6.2fx   %9.1f %9.1f %6.2fx%s\n", search.label, t.ours1, t.rg1,
                t.ours1 / t.rg1, t.oursAll, t.rgAll, t.oursAll / t.rgAll,
                t.status == 0 ? "" : "  (tessaly-find found nothing or failed)");
  }
  // The two ratios that are targets of their own, from paired runs.
  const int pairs = 3 * repeat;
  const auto ratios = [&](std::size_t a, std::size_t b) {
    std::array<double, 2> r{};
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string threads = k == 0 ? "1" : "";
      r[k] = PairedRatio(OursFor(find, kSearches[a], threads, group),
                         OursFor(find, kSearches[b], threads, group), output, pairs);
    }
    return r;
  };
  const auto procedures = ratios(kProcedures, kPlain);
  std::printf(
      "--procedures / the same search without: %.2fx at one thread, %.2fx at all (medians of %d "
      "paired runs)\n",
      procedures[0], procedures[1], pairs);
  const auto literal = ratios(kWithoutLiteral, kWithLiteral);
  std::printf(
      "pattern without a literal / with one:    %.2fx at one thread, %.2fx at all (medians of %d "
      "paired runs)\n",
      literal[0], literal[1], pairs);
  for (const std::string threads : {"1", ""}) {
    Search common = {"", "e", false, false, false, false, nullptr};
    std::vector<std::string> command = OursFor(find, common, threads, group);
    command.insert(command.begin() + 1, {"--max-hits", "100000"});
    const ProcessRun peak = SpawnForPeak(command, output);
    std::printf("peak memory of tessaly-find with 100,000 hits (%s): %.1f MB = %.2fx the files\n",
                threads == "1" ? "one thread" : "all cores",
                static_cast<double>(peak.peakKilobytes) / 1e3,
                static_cast<double>(peak.peakKilobytes) * 1e3 / static_cast<double>(fileBytes));
  }

  PrintFinderOptions(find, group, output, repeat);
  if (documents > 0) {
    OfficeDocuments(dir, find, output, documents, repeat);
  }
  HostileInputs(dir, find, output, repeat);

  // In-process: loading on one thread and on all cores.
  tessaly::tools::ThreadPool pool(0);
  double loadOne = 0;
  double loadAll = 0;
  LoadGroup(group, nullptr, loadOne);
  const auto vbe = LoadGroup(group, &pool, loadAll);
  long long modules = 0;
  long long lines = 0;
  for (const auto& project : vbe->Projects()->All()) {
    for (const auto& component : project->Components()->All()) {
      if (const auto& module = component->Module()) {
        ++modules;
        lines += module->CountOfLines();
      }
    }
  }
  std::printf(
      "\nin-process: %lld modules, %lld code lines; load %.1f ms on one thread, %.1f ms "
      "on %zu\n",
      modules, lines, loadOne, loadAll, pool.Workers());

  // Each search through the finder document, single-threaded as in the IDE.
  std::printf("%-24s %-12s %9s %9s %9s\n", "search (tool window)", "text", "hits", "ms", "us/hit");
  for (const Search& search : kSearches) {
    const auto start = Clock::now();
    const long long hits = RunDocumentSearch(vbe, search);
    const double ms = MillisecondsSince(start);
    std::printf("%-24s %-12s %9lld %9.1f %9.2f\n", search.label, search.text, hits, ms,
                hits > 0 ? ms * 1e3 / static_cast<double>(hits) : 0.0);
  }

  // 100,000 hits into the tree against the bare scan that finds them.
  {
    constexpr std::int32_t kHits = 100000;
    std::vector<double> fill;
    std::vector<double> scan;
    long long filled = 0;
    for (int i = 0; i < 5; ++i) {
      auto start = Clock::now();
      BareScan(*vbe, "e", kHits);
      scan.push_back(MillisecondsSince(start));
      tessaly::search::ResultTree tree;
      start = Clock::now();
      filled = tessaly::search::SearchIntoTree(*vbe->VBProjects(), "e", {}, tree,
                                               tessaly::search::SearchLimits{kHits, nullptr})
                   .hits;
      fill.push_back(MillisecondsSince(start));
    }
    std::printf(
        "%lld hits found and put into the tree: %.1f ms; the bare scan finding them: "
        "%.1f ms (%.2fx)\n",
        filled, Median(fill), Median(scan), Median(fill) / Median(scan));
  }

  // Loading many small components grows in step with their number.
  std::printf("\nloading N small components (one project, one thread):\n");
  const fs::path many = dir.parent_path() / ".many-components";
  double perComponent10k = 0;
  for (const int count : {10000, 20000, 40000}) {
    const fs::path project = ManyComponents(many, count);
    double ms = 0;
    LoadGroup(project, nullptr, ms);  // once for the file cache, which a new file is not in
    LoadGroup(project, nullptr, ms);
    if (count == 10000) {
      perComponent10k = ms / count;
    }
    std::printf("  %6d: %7.1f ms, %5.2f us a component (%.2fx the rate at 10,000)\n", count, ms,
                ms * 1e3 / count, ms / count / perComponent10k);
  }
  return 0;
}
