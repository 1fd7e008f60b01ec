#include "office/testing/container_writer.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile-zip.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "office/gsf_object.h"

namespace tessaly::office::testing {

namespace {

// A file to put into a container: its path ("VBA/dir", "xl/workbook.xml") and bytes.
using Entry = std::pair<std::string, std::string>;

void Check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string("libgsf cannot write ") + what);
  }
}

// Writes the entries into a container; directories come from the "/" in their paths, made the
// first time a path names them.
void WriteEntries(GsfOutfile* root, const std::vector<Entry>& entries) {
  std::vector<std::pair<std::string, GsfObject<GsfOutfile>>> folders;
  const auto folderOf = [&](const std::string& path) -> GsfOutfile* {
    for (auto& [name, folder] : folders) {
      if (name == path) {
        return folder.Get();
      }
    }
    GsfOutfile* parent = root;
    std::size_t start = 0;
    std::string sofar;
    while (start < path.size()) {
      const std::size_t slash = path.find('/', start);
      const std::string part =
          path.substr(start, slash == std::string::npos ? slash : slash - start);
      if (!sofar.empty()) {
        sofar += '/';
      }
      sofar += part;
      GsfOutfile* found = nullptr;
      for (auto& [name, folder] : folders) {
        if (name == sofar) {
          found = folder.Get();
        }
      }
      if (found == nullptr) {
        GsfOutput* made = gsf_outfile_new_child(parent, part.c_str(), TRUE);
        Check(made != nullptr, "a storage");
        folders.emplace_back(sofar, GsfObject<GsfOutfile>(GSF_OUTFILE(made)));
        found = folders.back().second.Get();
      }
      parent = found;
      start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return parent;
  };
  for (const auto& [path, bytes] : entries) {
    const std::size_t slash = path.rfind('/');
    GsfOutfile* folder = slash == std::string::npos ? root : folderOf(path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    GsfObject<GsfOutput> stream(gsf_outfile_new_child(folder, name.c_str(), FALSE));
    Check(static_cast<bool>(stream), "a stream");
    Check(gsf_output_write(stream.Get(), bytes.size(),
                           reinterpret_cast<const guint8*>(bytes.data())) != FALSE,
          "a stream's bytes");
    gsf_output_close(stream.Get());
  }
  // Folders close innermost first: each after everything in it.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    gsf_output_close(GSF_OUTPUT(it->second.Get()));
  }
}

enum class Format { CompoundFile, Zip };

std::string WriteContainer(Format format, const std::vector<Entry>& entries) {
  GsfObject<GsfOutput> sink(gsf_output_memory_new());
  GsfObject<GsfOutfile> root;
  if (format == Format::CompoundFile) {
    root = GsfObject<GsfOutfile>(gsf_outfile_msole_new(sink.Get()));
  } else {
    root = GsfObject<GsfOutfile>(gsf_outfile_zip_new(sink.Get(), nullptr));
  }
  Check(static_cast<bool>(root), "a container");
  WriteEntries(root.Get(), entries);
  gsf_output_close(GSF_OUTPUT(root.Get()));
  root.Reset();
  const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.Get()));
  const gsf_off_t size = gsf_output_size(sink.Get());
  // Closing the container closed its sink too.
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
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

std::string Package(ContainerKind kind, const std::string* vbaProjectBin) {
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
