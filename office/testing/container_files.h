#pragma once

// Writers of the two containers of Office documents, over files given by path: a zip archive
// and a compound file (MS-CFB, version 3). For the tests, the fuzz seeds, the benchmark and the
// sample document.

#include <string>
#include <utility>
#include <vector>

namespace tessaly::office::testing {

// A file to put into a container: its path ("VBA/dir", "xl/workbook.xml") and bytes.
using ContainerEntry = std::pair<std::string, std::string>;

// A zip archive of the entries, deflated, with their names as given.
std::string WriteZip(const std::vector<ContainerEntry>& entries);

// A compound file of the entries: the storages come from the "/" in their paths; streams of
// fewer than 4096 bytes go into the mini stream, as the format asks.
std::string WriteCompoundFile(const std::vector<ContainerEntry>& entries);

}  // namespace tessaly::office::testing
