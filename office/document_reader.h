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
// A stream is never read into more memory than its container declares for it. Throws
// DocumentError; problems inside the project are in its `problems`. The Windows build reads
// no containers (it has no libgsf): there this always throws DocumentError.
OfficeDocument ReadOfficeDocument(std::string_view bytes);

// libgsf reports what it finds wrong in a damaged container as critical messages on standard
// error, besides failing the call that the reader turns into a DocumentError; a program calls
// this once at its start so that only the reader's own error is shown.
void QuietContainerMessages();

// Registers libgsf's types of the containers, which libgsf does on first use in a way that is
// not safe when two threads are first at once: call it before reading documents on more than
// one thread. Calling it again does nothing more.
void RegisterContainerTypes();

// What a loader reads Office documents with: the reader linked into the program
// (LinkedDocumentReader) or the same reader in a module opened when the first document comes
// (ModuleDocumentReader, office/module_document_reader.h).
class DocumentReader {
 public:
  DocumentReader() = default;
  virtual ~DocumentReader() = default;
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // As ReadOfficeDocument; throws DocumentError, also when this reader cannot read at all.
  virtual OfficeDocument Read(std::string_view bytes) = 0;
  // As RegisterContainerTypes; never throws (a reader that cannot read says so in Read).
  virtual void RegisterContainerTypes() = 0;
};

// The functions above, as the program was linked with them.
class LinkedDocumentReader final : public DocumentReader {
 public:
  OfficeDocument Read(std::string_view bytes) override;
  void RegisterContainerTypes() override;
};

}  // namespace tessaly::office
