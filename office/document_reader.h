#pragma once

#include <optional>
#include <stdexcept>
#include <string_view>

#include "office/container.h"
#include "office/vba_project.h"

namespace tessaly::office {

// The application a document belongs to, which decides how its editor names the folder of the
// document modules.
enum class OfficeApplication { Excel, Word, PowerPoint, Other };

struct OfficeDocument {
  OfficeApplication application = OfficeApplication::Other;
  std::optional<VbaProject> project;  // none when the document holds no macros
};

// A document whose VBA project cannot be reached: not a zip package or compound file, a damaged
// container, a document encrypted with a password, or a format whose macros are not read.
class DocumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the VBA project of an Office document held in memory:
// - an Office Open XML package (.xlsm, .xlsb, .docm, .dotm, .pptm, ...): the relationship of
//   type vbaProject from the main part leads to vbaProject.bin, which is read into memory and
//   opened as a compound file;
// - a compound file: .xls (storage _VBA_PROJECT_CUR), .doc (storage Macros), or a vbaProject.bin
//   on its own. A PowerPoint 97-2003 presentation keeps its project inside a record of its main
//   stream, which is not read: DocumentError says so.
// The containers are read by the portable readers of zip archives and compound files
// (office/zip_archive.h, office/compound_file.h), the same on every platform. Throws
// DocumentError; problems inside the project are in its `problems`.
OfficeDocument ReadOfficeDocument(std::string_view bytes);

// What a loader reads Office documents with: the reader linked into the program
// (LinkedDocumentReader) or the same reader in a module opened when the first document comes
// (ModuleDocumentReader, office/module_document_reader.h).
class DocumentReader {
 public:
  DocumentReader() = default;
  virtual ~DocumentReader() = default;
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // As ReadOfficeDocument; throws DocumentError, also when this reader cannot read at all. May
  // be called on several threads at once.
  virtual OfficeDocument Read(std::string_view bytes) = 0;
};

// The functions above, as the program was linked with them.
class LinkedDocumentReader final : public DocumentReader {
 public:
  OfficeDocument Read(std::string_view bytes) override;
};

}  // namespace tessaly::office
