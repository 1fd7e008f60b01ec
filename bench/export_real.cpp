// Copies the VB6 projects of real checkouts into one folder for the benchmark: every .vbp below
// each SOURCE and exactly the component files it names (resolved as the loader resolves them),
// each under DEST/<the source's folder name>/ at its path within the source, and a Bench.vbg
// in DEST that names every project copied. So a search over DEST, by tessaly-find through
// Bench.vbg or by rg over the folder, reads the same files: those that the projects name.
//
//   tessaly-bench-export DEST SOURCE...
//
// A component file outside its source, or one that cannot be found, is left out and counted.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "host/files/encoding.h"
#include "host/files/paths.h"
#include "host/files/project_file.h"

namespace {

namespace fs = std::filesystem;
using tessaly::host::files::ComponentKind;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

bool ReadFile(const fs::path& file, std::string& bytes) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Whether `inner` is `outer` or lies below it (both absolute and normal).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  const auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return mismatch.first == outer.end();
}

// The files of one project: the project file and the component files it names, all within root.
struct ProjectFiles {
  std::vector<fs::path> files;
  int missing = 0;  // components not found or outside root
};

// The components whose files the loader reads; related documents and resource files are not
// code.
bool IsCodeComponent(ComponentKind kind) {
  return kind != ComponentKind::RelatedDoc && kind != ComponentKind::ResFile;
}

bool FilesOfProject(const fs::path& root, const fs::path& project,
                    tessaly::host::files::TextDecoder& decoder,
                    tessaly::host::files::PathResolver& resolver, ProjectFiles& out) {
  std::string bytes;
  if (!ReadFile(project, bytes)) {
    return false;
  }
  tessaly::host::files::ProjectFile parsed;
  try {
    parsed = tessaly::host::files::ParseProjectFile(decoder.Decode(bytes));
  } catch (const tessaly::host::files::FormatError&) {
    return false;  // not a project file
  }
  out.files.push_back(project);
  for (const auto& component : parsed.components) {
    if (!IsCodeComponent(component.kind)) {
      continue;
    }
    const auto resolved = resolver.Resolve(project.parent_path(), component.path);
    std::error_code error;
    const fs::path file = resolved ? fs::weakly_canonical(*resolved, error) : fs::path();
    if (!resolved || error || !IsWithin(file, root) || fs::is_symlink(*resolved) ||
        !fs::is_regular_file(file)) {
      ++out.missing;
      continue;
    }
    out.files.push_back(file);
  }
  return true;
}

// The .vbp files below root in a stable order, no symbolic links followed.
std::vector<fs::path> ProjectFilesBelow(const fs::path& root) {
  std::vector<fs::path> projects;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && !entry.is_symlink() &&
        Lower(entry.path().extension().string()) == ".vbp") {
      projects.push_back(entry.path());
    }
  }
  std::sort(projects.begin(), projects.end());
  return projects;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tessaly-bench-export DEST SOURCE...\n"
                 "Copies every .vbp below each SOURCE and the files it names into DEST, with a\n"
                 "Bench.vbg naming them all.\n";
    return 2;
  }
  const fs::path dest = fs::absolute(argv[1]);
  std::error_code error;
  if (fs::exists(dest / "Bench.vbg", error)) {
    std::cerr << "tessaly-bench-export: " << dest.string() << " holds an export already\n";
    return 2;
  }
  tessaly::host::files::TextDecoder decoder;
  tessaly::host::files::PathResolver resolver;
  std::string group = "VBGROUP 5.0\r\n";
  int projects = 0;
  int missing = 0;
  std::uintmax_t bytes = 0;
  std::set<fs::path> copied;
  for (int i = 2; i < argc; ++i) {
    const fs::path root = fs::canonical(argv[i], error);
    if (error || !fs::is_directory(root)) {
      std::cerr << "tessaly-bench-export: " << argv[i] << " is not a folder\n";
      return 2;
    }
    const fs::path target = dest / root.filename();
    for (const fs::path& project : ProjectFilesBelow(root)) {
      ProjectFiles files;
      if (!FilesOfProject(root, project, decoder, resolver, files)) {
        continue;
      }
      ++projects;
      missing += files.missing;
      for (const fs::path& file : files.files) {
        const fs::path to = target / fs::relative(file, root);
        if (!copied.insert(to).second) {
          continue;
        }
        fs::create_directories(to.parent_path());
        fs::copy_file(file, to, fs::copy_options::overwrite_existing);
        bytes += fs::file_size(to);
      }
      std::string relative = fs::relative(target / fs::relative(project, root), dest).string();
      std::replace(relative.begin(), relative.end(), '/', '\\');
      group += "Project=" + relative + "\r\n";
    }
  }
  std::ofstream(dest / "Bench.vbg", std::ios::binary) << group;
  std::printf("%d projects, %zu files, %.1f MB copied to %s; %d component files not found\n",
              projects, copied.size(), static_cast<double>(bytes) / 1e6, dest.string().c_str(),
              missing);
  return projects > 0 ? 0 : 1;
}
