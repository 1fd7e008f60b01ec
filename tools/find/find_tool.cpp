#include "tools/find/find_tool.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/error.h"
#include "code/line_search.h"
#include "host/files/file_system.h"
#include "host/files/loader.h"
#include "host/files/paths.h"
#include "host/files/text.h"
#include "host/memory/model.h"
#include "search/search_projects.h"
#include "search/tree_outline.h"
#include "tools/find/baseline.h"
#include "tools/find/document_export.h"
#include "tools/find/found_hits.h"
#include "tools/find/hit_filter.h"
#include "tools/find/hit_output.h"
#include "tools/find/hit_places.h"
#include "tools/find/search_keeper.h"
#include "tools/find/thread_pool.h"
#include "tools/find/tree_output.h"

namespace tessaly::tools {

namespace {

constexpr const char* kPrefix = "tessaly-find: ";

// The search as the loader's filters see it; none when there is no search to run (no text) or
// the target is refused, which the search then reports.
std::optional<code::LineSearcher> SearchToFilterBy(const std::string& text,
                                                   code::FindOptions find) {
  if (text.empty()) {
    return std::nullopt;
  }
  try {
    return code::LineSearcher(text, search::SearchedFindOptions(find));
  } catch (const base::Error&) {
    return std::nullopt;
  }
}

bool UseColor(ColorMode mode, const Console& console) {
  switch (mode) {
    case ColorMode::Always:
      return true;
    case ColorMode::Never:
      return false;
    case ColorMode::Auto:
      break;
  }
  return console.outIsTerminal && !console.noColor;
}

void WriteOutput(const FindArguments& arguments, const Console& console, const FoundHits& found,
                 HitLocator& locator, std::ostream& out) {
  switch (arguments.format) {
    case OutputFormat::Tree: {
      const TreeLook look{UseColor(arguments.color, console), arguments.linesBefore,
                          arguments.linesAfter};
      if (look.color || look.linesBefore > 0 || look.linesAfter > 0) {
        WriteStyledTree(found, look, locator, out);
      } else {
        WriteTree(found, out);
      }
      break;
    }
    case OutputFormat::Outline:
      out << search::RenderOutline(found.Tree());
      break;
    case OutputFormat::Json:
      WriteJson(found, locator, out);
      break;
    case OutputFormat::Vimgrep:
      WriteVimgrep(found, locator, out);
      break;
    case OutputFormat::Count:
      WriteCounts(found, out);
      break;
    case OutputFormat::FilesWithMatches:
      WriteFilesWithMatches(found, locator, out);
      break;
  }
}

// Says which files given loaded without error but hold nothing to export (a project file, a
// document without macros or one skipped); false when there is any.
bool ReportFilesNotExported(const std::vector<std::filesystem::path>& files,
                            const std::vector<std::string>& errors,
                            const std::vector<host::files::LoadedDocument>& documents,
                            std::ostream& err) {
  std::set<std::filesystem::path> exported;
  for (const host::files::LoadedDocument& document : documents) {
    exported.insert(document.file);
  }
  bool all = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (errors[i].empty() && exported.count(files[i]) == 0) {
      err << kPrefix
          << host::files::EscapeControls(host::files::Utf8Of(files[i]) +
                                         ": nothing exported: it is no Office document with macros")
          << '\n';
      all = false;
    }
  }
  return all;
}

// Compares the hits with a baseline and prints the new ones, and saves them as a baseline;
// returns the exit status. With a baseline to compare with it is the gate's: 1 when there are new
// hits, 0 when there are none. Nothing is saved when a file given failed to load.
int RunBaseline(const FindArguments& arguments, const FoundHits& found, HitLocator& locator,
                bool inputFailed, std::ostream& out, std::ostream& err) {
  const std::vector<KeyedHit> hits = KeyHits(found);
  int status = hits.empty() ? kNotFound : kFound;
  if (!arguments.baseline.empty()) {
    const std::vector<KeyedHit> fresh =
        Baseline::Load(host::files::PathFromUtf8(arguments.baseline)).NewHits(hits);
    for (const KeyedHit& hit : fresh) {
      WriteVimgrepLine(*hit.node, locator, out);
    }
    if (!fresh.empty()) {
      err << kPrefix << fresh.size() << " new hit(s) that " << arguments.baseline
          << " does not hold\n";
    }
    status = fresh.empty() ? kNoNewHits : kNewHits;
  }
  if (!arguments.writeBaseline.empty()) {
    if (inputFailed) {
      // The hits of the files that failed are missing: saving would lose them from it.
      err << kPrefix << "the baseline " << host::files::EscapeControls(arguments.writeBaseline)
          << " is not written: a file given could not be loaded\n";
    } else {
      Baseline(hits).Save(host::files::PathFromUtf8(arguments.writeBaseline));
    }
  }
  return status;
}

}  // namespace

int RunFind(const FindArguments& arguments, std::ostream& out, std::ostream& err,
            const Console& console, FindResults* results,
            std::unique_ptr<office::DocumentReader> documentReader) {
  auto model = std::make_shared<host::memory::ProjectsModel>();
  auto pool = std::make_unique<ThreadPool>(arguments.threads);
  std::unique_ptr<host::files::ProjectLoader> loader;
  bool failed = false;
  const bool exporting = !arguments.exportDir.empty();
  // Only the code of the modules with a match is kept: the search below is the only reader.
  const std::optional<code::LineSearcher> search =
      exporting ? std::nullopt : SearchToFilterBy(arguments.text, arguments.options.find);
  // What of the code the loader keeps, which it asks only while it loads the files below.
  std::optional<SearchKeeper> keeper;
  try {
    // Every project given is searched: same-named ones are told apart by their files.
    host::files::LoadOptions options{
        .encoding = arguments.encoding, .keepSameNamedProjects = true, .tasks = pool.get()};
    options.keepDocumentSources = exporting;
    // A filter by the part of the line and lines around the hits read more of a module than its
    // hit lines; procedure names and a baseline's procedures are read from the code as the file
    // holds it, for the lines kept.
    if (search) {
      keeper.emplace(
          *search, arguments.encoding,
          SearchKeeper::Options{
              .candidateLinesOnly = arguments.filter == HitFilter::All &&
                                    arguments.linesBefore == 0 && arguments.linesAfter == 0,
              .procedures = arguments.options.showProcedures || !arguments.baseline.empty() ||
                            !arguments.writeBaseline.empty()});
      options.keeper = &*keeper;
    }
    loader =
        std::make_unique<host::files::ProjectLoader>(*model, options, std::move(documentReader));
    std::vector<std::filesystem::path> files;
    files.reserve(arguments.files.size());
    for (const std::string& file : arguments.files) {
      files.push_back(host::files::PathFromUtf8(file));
    }
    const std::vector<std::string> errors = loader->LoadAll(files);
    for (const std::string& error : errors) {
      if (!error.empty()) {
        err << kPrefix << error << '\n';
        failed = true;
      }
    }
    for (const auto& warning : loader->Warnings()) {
      err << kPrefix << "warning: " << warning.Text() << '\n';
    }
    if (exporting) {
      const bool written =
          ExportDocuments(loader->Documents(), host::files::PathFromUtf8(arguments.exportDir), err);
      const bool allExported = ReportFilesNotExported(files, errors, loader->Documents(), err);
      return written && allExported && !failed ? kFound : kError;
    }
  } catch (const std::invalid_argument& e) {
    err << kPrefix << host::files::EscapeControls(e.what()) << '\n';
    return kError;
  }
  if (failed && model->Projects()->All().empty()) {
    // No tree: "Search String Not Found" would claim a search that never ran.
    return kError;
  }

  // The search's hits go through the filters asked for into the tree that is printed.
  auto found = std::make_unique<FoundHits>(arguments.options.showProcedures);
  search::SearchOutcome outcome;
  try {
    std::optional<DesignerHits> designers;
    std::optional<PartFilter> part;
    search::HitSink* sink = found.get();
    if (arguments.designers) {
      sink = &designers.emplace(arguments, loader->Sources(), err, *sink);
    }
    if (arguments.filter != HitFilter::All) {
      sink = &part.emplace(arguments.filter, *sink);
    }
    outcome = search::SearchProjects(*model->Projects(), arguments.text, arguments.options.find,
                                     *sink, search::SearchLimits{arguments.maxHits, pool.get()});
  } catch (const base::Error& e) {
    err << kPrefix << host::files::EscapeControls(e.Description()) << '\n';
    return kError;
  }
  if (outcome.limitReached) {
    err << kPrefix << "the search stopped at " << outcome.hits
        << " hits (--max-hits); there are more, which are not shown\n";
  }

  std::error_code noDirectory;
  HitLocator locator(*found, loader->Sources(), loader->Documents(),
                     std::filesystem::current_path(noDirectory));

  int status = found->Hits() > 0 ? kFound : kNotFound;
  errno = 0;  // so that a failed write's cause is known (FindMain reports it)
  try {
    if (!arguments.baseline.empty() || !arguments.writeBaseline.empty()) {
      status = RunBaseline(arguments, *found, locator, failed, out, err);
    }
    if (arguments.baseline.empty()) {
      WriteOutput(arguments, console, *found, locator, out);
    }
  } catch (const std::runtime_error& e) {
    err << kPrefix << host::files::EscapeControls(e.what()) << '\n';
    return kError;
  }
  out.flush();
  if (results != nullptr) {
    results->pool = std::move(pool);
    results->model = std::move(model);
    results->loader = std::move(loader);
    results->found = std::move(found);
  }
  if (failed) {
    return kError;
  }
  return status;
}

int FindMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const Console& console, FindResults* results,
             std::unique_ptr<office::DocumentReader> documentReader) {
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
    status = RunFind(parsed, out, err, console, results, std::move(documentReader));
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
