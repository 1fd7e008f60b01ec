// Whole documents: zip packages and compound files as they come, through the container readers
// and the VBA project reader, then into the IDE as the loader adds them. Nothing may crash; what
// cannot be read is a DocumentError; what is added has names that the result tree's keys can
// hold: no component name empty or holding a "/", none twice in a project.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/files/document_loader.h"
#include "host/memory/model.h"
#include "office/document_reader.h"

using namespace tessaly;

namespace {

void CheckNames(const host::memory::ProjectsModel& model) {
  for (const auto& project : model.Projects()->All()) {
    if (project->StoredName().find('/') != std::string::npos) {
      std::abort();
    }
    std::set<std::string> names;
    for (const auto& component : project->Components()->All()) {
      const std::string& name = component->StoredName();
      if (name.empty() || name.find('/') != std::string::npos || !names.insert(name).second) {
        std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  host::files::ReadDocument read;
  try {
    read.document = office::ReadOfficeDocument(bytes);
  } catch (const office::DocumentError&) {
    return 0;
  }
  host::memory::ProjectsModel model;
  std::vector<host::files::LoadWarning> warnings;
  host::files::DocumentLoader loader(model, warnings, true);
  loader.Add("fuzzed.xlsm", read);
  CheckNames(model);
  return 0;
}
