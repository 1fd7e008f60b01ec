#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/files/loader.h"

namespace tessaly::host::files {

// What a load left: the IDE with its projects, and the text of every warning.
struct Loaded {
  std::shared_ptr<memory::ProjectsModel> model = std::make_shared<memory::ProjectsModel>();
  std::vector<std::string> warnings;
};

// Loads project and group files into a new model, in order.
inline Loaded LoadAll(const std::vector<std::filesystem::path>& files, const LoadOptions& options) {
  Loaded loaded;
  ProjectLoader loader(*loaded.model, options);
  for (const auto& file : files) {
    loader.Load(file);
  }
  for (const auto& warning : loader.Warnings()) {
    loaded.warnings.push_back(warning.Text());
  }
  return loaded;
}

inline Loaded Load(const std::filesystem::path& file, const std::string& encoding = "Windows-1252",
                   TaskRunner* tasks = nullptr) {
  return LoadAll({file}, LoadOptions{.encoding = encoding, .tasks = tasks});
}

}  // namespace tessaly::host::files
