// The loader and the search over what it loads, from files on disk: the input is a small project
// tree, written into a temporary folder, loaded from its group file and searched. Nothing may
// crash or throw past the loader, and every hit the tree shows must be where its key says.
//
// Input: parts separated by the byte 0x01. The first is the search: one byte of flags (1 whole
// word, 2 match case, 4 pattern, 8 procedures, 16 same-named projects kept), then the text. The
// others are, in this order, the files Group.vbg, P.vbp, sub/Q.vbp, A.bas, B.cls, C.frm, D.ctl,
// sub/E.bas, sub/F.dsr; a part that is not there leaves its file out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/error.h"
#include "code/line_search.h"
#include "host/files/loader.h"
#include "host/memory/model.h"
#include "search/keys.h"
#include "search/tables.h"
#include "search/tree_sink.h"

namespace base = tessaly::base;
namespace code = tessaly::code;
namespace files = tessaly::host::files;
namespace fs = std::filesystem;
namespace host = tessaly::host;
namespace memory = tessaly::host::memory;
namespace search = tessaly::search;

namespace {

constexpr const char* kFiles[] = {"Group.vbg", "P.vbp", "sub/Q.vbp", "A.bas",    "B.cls",
                                  "C.frm",     "D.ctl", "sub/E.bas", "sub/F.dsr"};

// The folder the trees are written to, made once and removed at the end.
class Folder {
 public:
  Folder() {
    std::string name = (fs::temp_directory_path() / "tessaly-fuzz-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      std::abort();
    }
    path_ = name;
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Empties the folder and writes the files of the tree.
  void Write(const std::vector<std::string_view>& parts) const {
    for (const auto& entry : fs::directory_iterator(path_)) {
      fs::remove_all(entry.path());
    }
    fs::create_directory(path_ / "sub");
    for (std::size_t i = 1; i < parts.size() && i <= std::size(kFiles); ++i) {
      std::ofstream out(path_ / kFiles[i - 1], std::ios::binary);
      out.write(parts[i].data(), static_cast<std::streamsize>(parts[i].size()));
    }
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string_view> Parts(std::string_view input) {
  std::vector<std::string_view> parts;
  for (std::size_t begin = 0;;) {
    const std::size_t end = input.find('\x01', begin);
    parts.push_back(input.substr(begin, end - begin));
    if (end == std::string_view::npos) {
      return parts;
    }
    begin = end + 1;
  }
}

// Every hit node below node.
void CollectHits(const search::Node* node, std::vector<const search::Node*>& hits) {
  for (; node != nullptr; node = node->Next()) {
    if (node->Tag() == search::kTagCode) {
      hits.push_back(node);
    }
    CollectHits(node->Child(), hits);
  }
}

// The hit is where its key says: the module's Find from its start reports the same extent, and
// the node shows the line it starts on.
void CheckHit(memory::ProjectsModel& model, const search::Node& node, const std::string& text,
              const code::FindOptions& options) {
  const search::HitKeyFields fields = search::ReadHitKey(node.Key());
  const auto project = model.Projects()->Find(fields.project);
  const auto component = project ? project->Components()->Find(fields.component) : nullptr;
  const auto module = component ? component->Module() : nullptr;
  if (!module) {
    std::abort();
  }
  host::FindRange range{fields.position.startLine, fields.position.startColumn, -1, -1};
  if (!module->Find(text, range, options.wholeWord, options.matchCase, options.patternSearch) ||
      !(range == fields.position)) {
    std::abort();
  }
  std::string line = module->Lines(range.startLine, 1);
  line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  if (line != node.Text()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Folder folder;
  const std::vector<std::string_view> parts =
      Parts(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parts.front().empty()) {
    return 0;
  }
  const auto flags = static_cast<std::uint8_t>(parts.front().front());
  const std::string text(parts.front().substr(1));
  search::SearchOptions options;
  options.find = code::FindOptions{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  options.showProcedures = (flags & 8) != 0;
  folder.Write(parts);

  auto model = std::make_shared<memory::ProjectsModel>();
  files::LoadOptions load;
  load.keepSameNamedProjects = (flags & 16) != 0;
  files::ProjectLoader loader(*model, load);
  for (const char* file : {"Group.vbg", "P.vbp"}) {
    try {
      loader.Load(folder.Path() / file);
    } catch (const files::LoadError&) {
    }
  }

  code::FindOptions find = options.find;
  find.matchCase = find.matchCase && !find.patternSearch;  // as the search takes them
  search::ResultTree tree;
  search::SearchOutcome outcome;
  try {
    outcome = search::SearchIntoTree(*model->Projects(), text, options, tree);
  } catch (const base::Error&) {
    // Only a pattern that the IDE's Find refuses may fail the search, never a key of the tree.
    try {
      const code::LineSearcher refused(text, find);
    } catch (const base::Error&) {
      return 0;
    }
    std::abort();
  }
  std::vector<const search::Node*> hits;
  CollectHits(tree.Root(), hits);
  if (static_cast<std::size_t>(outcome.hits) != hits.size()) {
    std::abort();
  }
  for (const search::Node* hit : hits) {
    CheckHit(*model, *hit, text, find);
  }
  return 0;
}
