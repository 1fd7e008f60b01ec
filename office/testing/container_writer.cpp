#include "office/testing/container_writer.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "office/bytes.h"
#include "office/testing/container_files.h"

namespace tessaly::office::testing {

namespace {

using Entry = ContainerEntry;

enum class Format { CompoundFile, Zip };

std::string WriteContainer(Format format, const std::vector<Entry>& entries) {
  return format == Format::CompoundFile ? WriteCompoundFile(entries) : WriteZip(entries);
}

std::vector<Entry> ProjectEntries(const ProjectStreams& streams, const std::string& storage) {
  const std::string prefix = storage.empty() ? "" : storage + "/";
  std::vector<Entry> entries;
  entries.emplace_back(prefix + "PROJECT", streams.project);
  for (const auto& [name, bytes] : streams.vba) {
    entries.emplace_back(prefix + "VBA/" + name, bytes);
  }
  return entries;
}

struct PackageLayout {
  std::string folder;    // "xl"
  std::string mainPart;  // "workbook.xml"
  std::string contentType;
};

PackageLayout LayoutOf(ContainerKind kind) {
  switch (kind) {
    case ContainerKind::Xlsm:
      return {"xl", "workbook.xml", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"};
    case ContainerKind::Xlsb:
      return {"xl", "workbook.bin", "application/vnd.ms-excel.sheet.binary.macroEnabled.main"};
    case ContainerKind::Docm:
      return {"word", "document.xml", "application/vnd.ms-word.document.macroEnabled.main+xml"};
    case ContainerKind::Pptm:
      return {"ppt", "presentation.xml",
              "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml"};
    default:
      throw std::invalid_argument("not a package kind");
  }
}

std::string Package(ContainerKind kind, const std::string* vbaProjectBin, char separator = '/') {
  const PackageLayout layout = LayoutOf(kind);
  const std::string main = layout.folder + "/" + layout.mainPart;
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
      "<Override PartName=\"/" +
      main + "\" ContentType=\"" + layout.contentType + "\"/></Types>";
  const std::string rootRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"" +
      main + "\"/></Relationships>";
  std::string partRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\"/>";
  if (vbaProjectBin != nullptr) {
    partRels +=
        "<Relationship Id=\"rId9\" "
        "Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
        "Target=\"vbaProject.bin\"/>";
  }
  partRels += "</Relationships>";
  std::vector<Entry> entries = {
      {"[Content_Types].xml", types},
      {"_rels/.rels", rootRels},
      {main, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<main/>"},
      {layout.folder + "/styles.xml", "<styleSheet/>"},
      {layout.folder + "/_rels/" + layout.mainPart + ".rels", partRels},
  };
  if (vbaProjectBin != nullptr) {
    entries.emplace_back(layout.folder + "/vbaProject.bin", *vbaProjectBin);
  }
  for (Entry& entry : entries) {
    std::replace(entry.first.begin(), entry.first.end(), '/', separator);
  }
  return WriteContainer(Format::Zip, entries);
}

// Stand-ins for the main streams of binary documents: a workbook's BOF and EOF records, the
// start of a Word document's FIB.
const std::string kWorkbookStream("\x09\x08\x04\x00\x00\x06\x05\x00\x0A\x00\x00\x00", 12);
const std::string kWordDocumentStream("\xEC\xA5\xC1\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);

std::vector<Entry> BinaryEntries(ContainerKind kind, const ProjectStreams* streams) {
  const bool workbook = kind == ContainerKind::Xls;
  std::vector<Entry> entries;
  if (streams != nullptr) {
    entries = ProjectEntries(*streams, workbook ? "_VBA_PROJECT_CUR" : "Macros");
  }
  entries.emplace_back(workbook ? "Workbook" : "WordDocument",
                       workbook ? kWorkbookStream : kWordDocumentStream);
  return entries;
}

}  // namespace

std::string VbaProjectBin(const ProjectStreams& streams) {
  return WriteContainer(Format::CompoundFile, ProjectEntries(streams, ""));
}

std::string Document(ContainerKind kind, const ProjectStreams& streams) {
  switch (kind) {
    case ContainerKind::VbaProjectBin:
      return VbaProjectBin(streams);
    case ContainerKind::Xls:
    case ContainerKind::Doc:
      return WriteContainer(Format::CompoundFile, BinaryEntries(kind, &streams));
    default: {
      const std::string bin = VbaProjectBin(streams);
      return Package(kind, &bin);
    }
  }
}

std::string PackageWithBackslashNames(ContainerKind kind, const ProjectStreams& streams) {
  const std::string bin = VbaProjectBin(streams);
  return Package(kind, &bin, '\\');
}

std::string PackageWithoutMacros(ContainerKind kind) {
  return Package(kind, nullptr);
}

std::string BinaryWithoutMacros(ContainerKind kind) {
  return WriteContainer(Format::CompoundFile, BinaryEntries(kind, nullptr));
}

std::string PackageWithVbaPart(ContainerKind kind, std::string_view vbaProjectBin) {
  const std::string bin(vbaProjectBin);
  return Package(kind, &bin);
}

std::string PackageDeclaringVbaPartSize(ContainerKind kind, std::string_view vbaProjectBin,
                                        std::uint32_t size) {
  std::string zip = PackageWithVbaPart(kind, vbaProjectBin);
  const std::string name = LayoutOf(kind).folder + "/vbaProject.bin";
  std::string field;
  AppendU32(field, size);
  // The uncompressed size stands 8 bytes before the name in a local header, 22 in a directory
  // entry.
  const std::size_t local = zip.find(name);
  zip.replace(local - 8, 4, field);
  zip.replace(zip.find(name, local + name.size()) - 22, 4, field);
  return zip;
}

std::string EncryptedPackage() {
  return WriteContainer(Format::CompoundFile,
                        {{"EncryptionInfo", std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8)},
                         {"EncryptedPackage", std::string(64, '\x5A')}});
}

std::string EncryptedWordDocument() {
  // wIdent, nFib, then flags with fEncrypted (0x0100) set.
  return WriteContainer(Format::CompoundFile,
                        {{"WordDocument", std::string("\xEC\xA5\xC1\x00\x00\x00\x00\x00\x00\x00"
                                                      "\x00\x01",
                                                      12)}});
}

std::string EncryptedWorkbook() {
  // BOF, then FILEPASS (0x002F) with RC4 encryption, then the rest encrypted: a stand-in.
  return WriteContainer(Format::CompoundFile,
                        {{"Workbook", std::string("\x09\x08\x04\x00\x00\x06\x05\x00"
                                                  "\x2F\x00\x06\x00\x01\x00\x01\x00\x02\x00",
                                                  18) +
                                          std::string(64, '\x77')}});
}

std::string PowerPointPresentation() {
  return WriteContainer(Format::CompoundFile, {{"PowerPoint Document", std::string(32, '\0')},
                                               {"Current User", std::string(16, '\0')}});
}

}  // namespace tessaly::office::testing
