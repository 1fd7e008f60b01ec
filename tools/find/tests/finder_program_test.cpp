// The built tessaly-find run as its own process: it opens the reader of Office documents as a
// module beside it or where it is installed, and without the module it still searches the rest.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/files/tests/temp_dir.h"
#include "tools/find/tests/run_find.h"

namespace tessaly::tools {
namespace {

namespace fs = std::filesystem;

const std::string kExamples = TESSALY_EXAMPLES_DIR;
const fs::path kProgram = TESSALY_FIND_PROGRAM;
const fs::path kReaderModule = TESSALY_READER_MODULE;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;

  void Redirect(int descriptor, const fs::path& file) {
    posix_spawn_file_actions_addopen(&actions_, descriptor, file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  const posix_spawn_file_actions_t* Get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

// Runs the program with the arguments, its output and errors caught in files of `scratch`.
Outcome RunProgram(const fs::path& program, const std::vector<std::string>& arguments,
                   const fs::path& scratch) {
  SpawnActions actions;
  actions.Redirect(STDOUT_FILENO, scratch / "out.txt");
  actions.Redirect(STDERR_FILENO, scratch / "err.txt");
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  Outcome run;
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), actions.Get(), nullptr, argv.data(), environ) != 0) {
    ADD_FAILURE() << "cannot start " << program;
    run.status = -1;
    return run;
  }
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(scratch / "out.txt");
  run.err = ReadFile(scratch / "err.txt");
  return run;
}

// A copy of the program in `directory`, and of the reader's module in `moduleDirectory` unless
// that is empty.
fs::path CopyProgram(const fs::path& directory, const fs::path& moduleDirectory) {
  fs::create_directories(directory);
  fs::path program = directory / kProgram.filename();
  fs::copy_file(kProgram, program);
  if (!moduleDirectory.empty()) {
    fs::create_directories(moduleDirectory);
    fs::copy_file(kReaderModule, moduleDirectory / kReaderModule.filename());
  }
  return program;
}

TEST(TessalyFindProgram, ReadsDocumentsThroughTheModuleAsTheLinkedReaderDoes) {
  host::files::TempDir dir;
  const fs::path broken = dir.Write("Broken.xlsm", "PK\x03\x04 cut off");
  const std::vector<std::string> arguments{"-w", "Balance", kExamples + "/Ledger.xlsm",
                                           broken.string()};
  const Outcome linked = Find(arguments);
  ASSERT_NE(linked.out.find("LedgerBook (Ledger.xlsm)"), std::string::npos) << linked.out;
  ASSERT_NE(linked.err.find(broken.string() + ": it is a damaged zip package"), std::string::npos)
      << linked.err;

  // Beside the program, as in the build tree; then in the installed layout.
  const fs::path installed = dir.Path() / "usr" / "bin";
  for (const fs::path& program :
       {kProgram, CopyProgram(installed, installed / TESSALY_READER_DIRECTORY_FROM_PROGRAM)}) {
    const Outcome run = RunProgram(program, arguments, dir.Path());
    EXPECT_EQ(run.status, linked.status) << program;
    EXPECT_EQ(run.out, linked.out) << program;
    // The reader's own error comes across the module's boundary as it is.
    EXPECT_EQ(run.err, linked.err) << program;
  }
}

// What the reader finds wrong in damaged documents reaches standard error only as the finder's
// own lines: no library of the reader prints anything of its own.
TEST(TessalyFindProgram, DamagedDocumentsGiveOnlyTheFindersOwnMessages) {
  host::files::TempDir dir;
  const std::string seeds = kExamples + "/../fuzz/corpus/office_document/";
  const std::string book = ReadFile(kExamples + "/Ledger.xlsm");
  const std::string xls = ReadFile(seeds + "seed_xls");
  std::vector<std::string> arguments{"x"};
  int i = 0;
  for (const std::string& bytes :
       {book.substr(0, book.size() - 200), book.substr(0, 1500), xls.substr(0, 2048),
        xls.substr(0, 1536) + std::string(xls.size() - 1536, '\xFF'),
        ReadFile(seeds + "seed_directory_cycle"), ReadFile(seeds + "seed_declared_1gib")}) {
    arguments.push_back(dir.Write("damaged" + std::to_string(i++) + ".xls", bytes).string());
  }
  const Outcome run = RunProgram(kProgram, arguments, dir.Path());
  EXPECT_EQ(run.status, kError);
  std::size_t lines = 0;
  for (std::size_t at = 0; at < run.err.size(); at = run.err.find('\n', at) + 1) {
    EXPECT_EQ(run.err.compare(at, 14, "tessaly-find: "), 0) << run.err.substr(at);
    ++lines;
  }
  EXPECT_GE(lines, 6U) << run.err;
}

TEST(TessalyFindProgram, WithoutTheModuleADocumentIsAnErrorNamingItAndTheRestIsSearched) {
  host::files::TempDir dir;
  const fs::path program = CopyProgram(dir.Path() / "bin", {});
  const std::string project = kExamples + "/Ledger/Ledger.vbp";

  // No document, no module needed.
  const Outcome projectOnly = RunProgram(program, {"-w", "Balance", project}, dir.Path());
  EXPECT_EQ(projectOnly.status, kFound);
  EXPECT_EQ(projectOnly.err, "");

  const std::string book = kExamples + "/Ledger.xlsm";
  const Outcome run = RunProgram(program, {"-w", "Balance", book, project}, dir.Path());
  EXPECT_EQ(run.status, kError);
  EXPECT_EQ(run.out, projectOnly.out);
  const std::string beside = (dir.Path() / "bin" / kReaderModule.filename()).string();
  EXPECT_EQ(run.err.rfind("tessaly-find: " + book +
                              ": the reader of Office documents cannot be loaded: " + beside +
                              ": cannot open shared object file: No such file or directory; ",
                          0),
            0U)
      << run.err;
  EXPECT_NE(run.err.find((dir.Path() / "bin" / TESSALY_READER_DIRECTORY_FROM_PROGRAM /
                          kReaderModule.filename())
                             .lexically_normal()
                             .string()),
            std::string::npos)
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

}  // namespace
}  // namespace tessaly::tools
