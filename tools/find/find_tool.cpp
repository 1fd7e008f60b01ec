#include "tools/find/find_tool.h"

#include <memory>
#include <stdexcept>

#include "host/error.h"
#include "host/files/loader.h"
#include "host/memory/ide.h"
#include "host/platform.h"
#include "search/search_projects.h"
#include "search/tree_outline.h"
#include "tools/find/document_export.h"
#include "tools/find/thread_pool.h"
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

int RunFind(const FindArguments& arguments, std::ostream& out, std::ostream& err,
            FindResults* keep) {
  auto vbe = std::make_shared<host::memory::MemoryVbe>();
  auto tree = std::make_unique<search::ResultTree>();
  ThreadPool pool(arguments.threads);
  bool failed = false;
  const bool exporting = !arguments.exportDir.empty();
  try {
    // Every project given is searched: same-named ones are told apart by their files.
    host::files::LoadOptions options{
        .encoding = arguments.encoding, .keepSameNamedProjects = true, .tasks = &pool};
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
    err << kPrefix << e.what() << '\n';
    return kError;
  }

  ConsolePlatform platform(err);
  search::SearchOutcome outcome;
  try {
    outcome = search::ProjectSearch(arguments.text, *tree, platform)
                  .Run(arguments.options, vbe, search::SearchLimits{arguments.maxHits, &pool});
  } catch (const host::HostError& e) {
    err << kPrefix << e.Description() << '\n';
    return kError;
  }
  if (outcome.limitReached) {
    err << kPrefix << "the search stopped at " << outcome.hits
        << " hits (--max-hits); there are more, which are not shown\n";
  }

  switch (arguments.format) {
    case OutputFormat::Tree:
      WriteTree(*tree, out);
      break;
    case OutputFormat::Outline:
      out << search::RenderOutline(*tree);
      break;
    case OutputFormat::Json:
      WriteJson(*tree, out);
      break;
  }
  out.flush();
  if (keep != nullptr) {
    keep->vbe = std::move(vbe);
    keep->tree = std::move(tree);
  }
  if (failed) {
    return kError;
  }
  return outcome.hits > 0 ? kFound : kNotFound;
}

int FindMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             FindResults* keep) {
  FindArguments parsed;
  try {
    parsed = ParseArguments(arguments);
  } catch (const UsageError& e) {
    err << kPrefix << e.what() << "\nTry 'tessaly-find --help' for more information.\n";
    return kError;
  }
  if (parsed.help) {
    out << UsageText();
    return kFound;
  }
  return RunFind(parsed, out, err, keep);
}

}  // namespace tessaly::tools
