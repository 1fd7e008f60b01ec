#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/files/loader.h"
#include "host/memory/model.h"
#include "office/document_reader.h"
#include "tools/find/arguments.h"
#include "tools/find/found_hits.h"
#include "tools/find/thread_pool.h"

namespace tessaly::tools {

// Exit statuses, as grep has them.
constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kError = 2;
// With --baseline, as a CI gate: failure when there are hits the baseline does not hold.
constexpr int kNoNewHits = 0;
constexpr int kNewHits = 1;

// What the program knows of where it runs.
struct Console {
  bool outIsTerminal = false;  // standard output is a terminal
  bool noColor = false;        // NO_COLOR is set and not empty
};

// What a run loaded and found, handed to a caller that ends the process at once: taking a large
// tree apart node by node costs time that nobody waits for.
struct FindResults {
  std::unique_ptr<ThreadPool> pool;  // its threads are not waited for either
  std::shared_ptr<host::memory::ProjectsModel> model;
  std::unique_ptr<host::files::ProjectLoader> loader;  // what it knows of the files read
  std::unique_ptr<FoundHits> found;                    // the tree printed
};

// Loads the projects, runs the tool window's search over them into a result tree of its own, and
// prints the tree to out. Warnings and errors go to err, each line
// beginning with "tessaly-find: ". A file given that cannot be loaded is an error, but the
// others are still searched. The files are read and the modules searched on the number of
// threads asked for; the tree is the same for any number. With an export directory it searches
// nothing: it writes the modules of the documents (ExportDocuments) and returns kFound, or
// kError when a file could not be loaded or written. With `results`, the projects and the trees
// are moved there instead of being freed. Office documents are read with documentReader.
int RunFind(const FindArguments& arguments, std::ostream& out, std::ostream& err,
            const Console& console, FindResults* results,
            std::unique_ptr<office::DocumentReader> documentReader);

// The whole program: the arguments after the program name, then RunFind.
int FindMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const Console& console, FindResults* results,
             std::unique_ptr<office::DocumentReader> documentReader);

// The same, reading Office documents with the reader linked into the program
// (office::LinkedDocumentReader, in tessaly_find_tool).
int RunFind(const FindArguments& arguments, std::ostream& out, std::ostream& err,
            const Console& console = {}, FindResults* results = nullptr);
int FindMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
             const Console& console = {}, FindResults* results = nullptr);

}  // namespace tessaly::tools
