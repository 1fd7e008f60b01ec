#include "tools/find/find_tool.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "host/error.h"
#include "host/files/loader.h"
#include "host/files/text.h"
#include "host/memory/ide.h"
#include "host/platform.h"
#include "search/search_projects.h"
#include "search/tree_outline.h"
#include "tools/find/document_export.h"
#include "tools/find/tree_output.h"

namespace tessaly::tools {

namespace {

constexpr const char* kPrefix = "tessaly-find: ";

// The platform of a program without a window: no pointer, no drawing, messages to err.
class ConsolePlatform : public host::Platform {
 public:
  explicit ConsolePlatform(std::ostream& err) : err_(err) {}

  void Beep() override {}
  void SetMousePointer(host::MousePointer /*pointer*/) override {}
  void MessageBox(const std::string& text, const std::string& caption) override {
    err_ << kPrefix << caption << ": " << text << '\n';
  }
  void LockWindowUpdate(host::WindowHandle /*window*/) override {}
  void SetRedraw(host::WindowHandle /*window*/, bool /*redraw*/) override {}

 private:
  std::ostream& err_;
};

}  // namespace

int RunFind(const FindArguments& arguments, std::ostream& out, std::ostream& err) {
  auto vbe = std::make_shared<host::memory::MemoryVbe>();
  bool failed = false;
  const bool exporting = !arguments.exportDir.empty();
  try {
    // Every project given is searched: same-named ones are told apart by their files.
    host::files::LoadOptions options{.encoding = arguments.encoding, .keepSameNamedProjects = true};
    options.keepDocumentSources = exporting;
    host::files::ProjectLoader loader(*vbe, options);
    const std::vector<std::filesystem::path> files(arguments.files.begin(), arguments.files.end());
    for (const std::string& error : loader.LoadAll(files)) {
      if (!error.empty()) {
        err << kPrefix << error << '\n';
        failed = true;
      }
    }
    for (const auto& warning : loader.Warnings()) {
      err << kPrefix << "warning: " << warning.Text() << '\n';
    }
    if (exporting) {
      const bool written = ExportDocuments(loader.Documents(), arguments.exportDir, err);
      return written && !failed ? kFound : kError;
    }
  } catch (const std::invalid_argument& e) {
    err << kPrefix << host::files::EscapeControls(e.what()) << '\n';
    return kError;
  }
  if (failed && vbe->Projects()->All().empty()) {
    // No tree: "Search String Not Found" would claim a search that never ran.
    return kError;
  }

  ConsolePlatform platform(err);
  search::ResultTree tree;
  search::SearchOutcome outcome;
  try {
    outcome = search::ProjectSearch(arguments.text, tree, platform).Run(arguments.options, vbe);
  } catch (const host::HostError& e) {
    err << kPrefix << host::files::EscapeControls(e.Description()) << '\n';
    return kError;
  }

  errno = 0;  // so that a failed write's cause is known (FindMain reports it)
  switch (arguments.format) {
    case OutputFormat::Tree:
      WriteTree(tree, out);
      break;
    case OutputFormat::Outline:
      out << search::RenderOutline(tree);
      break;
    case OutputFormat::Json:
      WriteJson(tree, out);
      break;
  }
  out.flush();
  if (failed) {
    return kError;
  }
  return outcome.hits > 0 ? kFound : kNotFound;
}

int FindMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  FindArguments parsed;
  try {
    parsed = ParseArguments(arguments);
  } catch (const UsageError& e) {
    err << kPrefix << host::files::EscapeControls(e.what())
        << "\nTry 'tessaly-find --help' for more information.\n";
    return kError;
  }
  int status = kFound;
  if (parsed.help) {
    errno = 0;
    out << UsageText();
  } else {
    status = RunFind(parsed, out, err);
  }
  out.flush();
  if (!out) {
    // A full disk or a closed output: the results are lost, which is no success. (A reader that
    // went away, as `| head -1` does, ends the program by SIGPIPE before this.)
    const int cause = errno;
    err << kPrefix << "cannot write the results"
        << (cause != 0 ? std::string(": ") + std::strerror(cause) : std::string()) << '\n';
    return kError;
  }
  return status;
}

}  // namespace tessaly::tools
