#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessaly::bench {

// A generated profile of Office documents and the same modules as VB6 files: `documents`
// workbooks and Word documents (.xlsm, .xls, .docm in turn), each with a document module, two
// standard modules and a class module, and for each a .vbp with the same modules as .bas and
// .cls files.
struct OfficeProfile {
  std::vector<std::string> documents;  // the documents' paths
  std::vector<std::string> projects;   // the .vbp of the same modules, one per document
};

// Writes the profile under dir, or finds it there when written before with the same count.
OfficeProfile MakeOfficeProfile(const std::filesystem::path& dir, int documents);

}  // namespace tessaly::bench
