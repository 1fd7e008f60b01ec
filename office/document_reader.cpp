#include "office/document_reader.h"

#include <cstdint>
#include <string>

#include "office/bytes.h"
#include "office/compound_file.h"
#include "office/container.h"
#include "office/format_error.h"
#include "office/package_relationships.h"
#include "office/zip_archive.h"

namespace tessaly::office {

namespace {

constexpr const char* kOfficeDocumentRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kVbaProjectRelationship =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
// The most a zip member may declare and still be read: far more than any VBA project holds.
constexpr std::uint64_t kMostPackageMember = std::uint64_t{1} << 30;

// The streams of a project storage of a compound file held in memory.
class CompoundFileStorage : public ProjectStorage {
 public:
  CompoundFileStorage(CompoundFile& file, CompoundFile::EntryId project, CompoundFile::EntryId vba)
      : file_(file), project_(project), vba_(vba) {}

  std::optional<std::string> ProjectStream() override { return Read(project_, "PROJECT"); }
  std::optional<std::string> VbaStream(std::string_view name) override { return Read(vba_, name); }

 private:
  std::optional<std::string> Read(CompoundFile::EntryId storage, std::string_view name) const {
    const std::optional<CompoundFile::EntryId> stream = file_.Child(storage, name);
    if (!stream || file_.IsStorage(*stream)) {
      return std::nullopt;
    }
    return file_.Read(*stream);
  }

  CompoundFile& file_;
  CompoundFile::EntryId project_;
  CompoundFile::EntryId vba_;
};

// The child as a storage, or none when it is absent or a stream.
std::optional<CompoundFile::EntryId> ChildStorage(CompoundFile& file, CompoundFile::EntryId storage,
                                                  std::string_view name) {
  const std::optional<CompoundFile::EntryId> child = file.Child(storage, name);
  if (!child || !file.IsStorage(*child)) {
    return std::nullopt;
  }
  return child;
}

VbaProject ReadProjectStorage(CompoundFile& file, CompoundFile::EntryId project,
                              const std::string& where) {
  const std::optional<CompoundFile::EntryId> vba = ChildStorage(file, project, "VBA");
  if (!vba) {
    throw DocumentError(where + " has no VBA storage");
  }
  CompoundFileStorage storage(file, project, *vba);
  try {
    return ReadVbaProject(storage);
  } catch (const FormatError& e) {
    throw DocumentError(std::string("its VBA project cannot be read: ") + e.what());
  }
}

// The first bytes of a stream of the root, for the checks of encryption; empty when absent.
std::string Head(CompoundFile& file, std::string_view name, std::size_t most) {
  const std::optional<CompoundFile::EntryId> stream = file.Child(CompoundFile::kRoot, name);
  if (!stream || file.IsStorage(*stream)) {
    return {};
  }
  return file.Read(*stream, most);
}

// Whether a binary workbook's or document's main stream says it is encrypted: a FILEPASS record
// among the first records of a workbook; the fEncrypted flag of a Word document's FIB.
bool BinaryDocumentIsEncrypted(CompoundFile& file, OfficeApplication application) {
  if (application == OfficeApplication::Word) {
    const std::string fib = Head(file, "WordDocument", 12);
    return fib.size() >= 12 && (ReadU16(fib, 10) & 0x0100U) != 0;
  }
  if (application == OfficeApplication::Excel) {
    std::string workbook = Head(file, "Workbook", 256);
    if (workbook.empty()) {
      workbook = Head(file, "Book", 256);
    }
    for (std::size_t at = 0; at + 4 <= workbook.size();) {
      if (ReadU16(workbook, at) == 0x002F) {
        return true;
      }
      at += 4 + ReadU16(workbook, at + 2);
    }
  }
  return false;
}

OfficeDocument ReadCompoundDocument(CompoundFile& file) {
  const auto has = [&](std::string_view name) {
    return file.Child(CompoundFile::kRoot, name).has_value();
  };
  if (has("EncryptedPackage")) {
    throw DocumentError(
        "it is encrypted with a password; save it without one to search its macros");
  }
  OfficeDocument document;
  std::string projectStorage;
  if (has("Workbook") || has("Book")) {
    document.application = OfficeApplication::Excel;
    projectStorage = "_VBA_PROJECT_CUR";
  } else if (has("WordDocument")) {
    document.application = OfficeApplication::Word;
    projectStorage = "Macros";
  } else if (has("PowerPoint Document")) {
    throw DocumentError(
        "a PowerPoint 97-2003 presentation: its macros are kept inside its main stream and are "
        "not read; save it as .pptm to search them");
  } else if (ChildStorage(file, CompoundFile::kRoot, "VBA")) {
    // A vbaProject.bin on its own.
    document.project = ReadProjectStorage(file, CompoundFile::kRoot, "it");
    return document;
  } else {
    throw DocumentError("a compound file that is neither a workbook nor a Word document");
  }
  const std::optional<CompoundFile::EntryId> project =
      ChildStorage(file, CompoundFile::kRoot, projectStorage);
  if (!project) {
    if (BinaryDocumentIsEncrypted(file, document.application)) {
      throw DocumentError(
          "it is encrypted with a password; save it without one to search its macros");
    }
    return document;
  }
  document.project = ReadProjectStorage(file, *project, "its storage " + projectStorage);
  return document;
}

// Opens a compound file and reads its document; `what` names it in the errors of its container.
OfficeDocument ReadCompoundFile(std::string_view bytes, const std::string& what,
                                OfficeDocument (*read)(CompoundFile&)) {
  std::optional<CompoundFile> file;
  try {
    file.emplace(bytes);
  } catch (const FormatError& e) {
    throw DocumentError(what + " is a damaged compound file (" + e.what() + ")");
  }
  try {
    return read(*file);
  } catch (const FormatError& e) {
    throw DocumentError(what + " is a damaged compound file (" + e.what() + ")");
  }
}

OfficeApplication ApplicationOfPart(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? "" : part.substr(0, slash);
  folder = folder.substr(folder.rfind('/') == std::string_view::npos ? 0 : folder.rfind('/') + 1);
  if (folder == "xl") {
    return OfficeApplication::Excel;
  }
  if (folder == "word") {
    return OfficeApplication::Word;
  }
  if (folder == "ppt") {
    return OfficeApplication::PowerPoint;
  }
  return OfficeApplication::Other;
}

OfficeDocument ReadProjectBin(CompoundFile& file) {
  OfficeDocument document;
  document.project = ReadProjectStorage(file, CompoundFile::kRoot, "its vbaProject.bin");
  return document;
}

// The part that the first relationship of that type of `source` leads to inside the package;
// none when `source` has no such relationship (or no relationships at all).
std::optional<std::string> RelatedPart(const ZipArchive& zip, std::string_view source,
                                       std::string_view type) {
  const ZipArchive::Member* relationships = zip.Find(RelationshipsPartOf(source));
  if (relationships == nullptr) {
    return std::nullopt;
  }
  for (const Relationship& relationship :
       ParseRelationships(zip.Read(*relationships, kMostPackageMember))) {
    if (relationship.type == type && !relationship.external) {
      return ResolveTarget(source, relationship.target);
    }
  }
  return std::nullopt;
}

OfficeDocument ReadPackage(const ZipArchive& zip) {
  const std::optional<std::string> main = RelatedPart(zip, "", kOfficeDocumentRelationship);
  if (!main || zip.Find(*main) == nullptr) {
    throw DocumentError("a zip package without the main part of an Office document (" +
                        (main ? "its part '" + *main + "' is missing"
                              : std::string("no officeDocument relationship")) +
                        ")");
  }
  OfficeDocument document;
  document.application = ApplicationOfPart(*main);
  const std::optional<std::string> vba = RelatedPart(zip, *main, kVbaProjectRelationship);
  if (!vba) {
    return document;
  }
  const ZipArchive::Member* part = zip.Find(*vba);
  if (part == nullptr) {
    throw DocumentError("its vbaProject relationship leads to no part ('" + *vba + "' is missing)");
  }
  std::string bin;
  try {
    bin = zip.Read(*part, kMostPackageMember);
  } catch (const FormatError& e) {
    throw DocumentError(std::string("its part vbaProject.bin cannot be read: ") + e.what());
  }
  document.project = ReadCompoundFile(bin, "its vbaProject.bin", &ReadProjectBin).project;
  return document;
}

}  // namespace

OfficeDocument ReadOfficeDocument(std::string_view bytes) {
  switch (ContainerOf(bytes)) {
    case Container::Zip: {
      std::optional<ZipArchive> zip;
      try {
        zip.emplace(bytes);
        return ReadPackage(*zip);
      } catch (const FormatError& e) {
        throw DocumentError(std::string("it is a damaged zip package (") + e.what() + ")");
      }
    }
    case Container::CompoundFile:
      return ReadCompoundFile(bytes, "it", &ReadCompoundDocument);
    case Container::None:
      break;
  }
  throw DocumentError("it is neither a zip package nor a compound file");
}

}  // namespace tessaly::office
