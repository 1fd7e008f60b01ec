#include "office/document_reader.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile-zip.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-proxy.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-open-pkg-utils.h>
#include <gsf/gsf-shared-memory.h>
#include <gsf/gsf-timestamp.h>

#include <cstdint>
#include <string>

#include "office/ascii.h"
#include "office/bytes.h"
#include "office/container.h"
#include "office/format_error.h"
#include "office/gsf_object.h"

namespace tessaly::office {

namespace {

constexpr const char* kOfficeDocumentRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kVbaProjectRelationship =
    "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
// The most a zip member may declare and still be read: far more than any VBA project holds.
constexpr std::uint64_t kMostPackageMember = std::uint64_t{1} << 30;

GsfObject<GsfInput> MemoryInput(std::string_view bytes) {
  return GsfObject<GsfInput>(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                                  static_cast<gsf_off_t>(bytes.size()), FALSE));
}

// A child of a storage by name: its exact name first, else one that differs only in the case of
// ASCII letters, as compound files compare names without case.
GsfObject<GsfInput> Child(GsfInfile* storage, const std::string& name) {
  if (GsfInput* exact = gsf_infile_child_by_name(storage, name.c_str())) {
    return GsfObject<GsfInput>(exact);
  }
  const int count = gsf_infile_num_children(storage);
  for (int i = 0; i < count; ++i) {
    const char* childName = gsf_infile_name_by_index(storage, i);
    if (childName != nullptr && EqualsIgnoringAsciiCase(childName, name)) {
      return GsfObject<GsfInput>(gsf_infile_child_by_index(storage, i));
    }
  }
  return {};
}

// Whether the storage has a child of that name (as Child finds it), without opening it: a
// compound file's reader reads a small stream whole when it is opened.
bool HasChild(GsfInfile* storage, std::string_view name) {
  const int count = gsf_infile_num_children(storage);
  for (int i = 0; i < count; ++i) {
    const char* childName = gsf_infile_name_by_index(storage, i);
    if (childName != nullptr && EqualsIgnoringAsciiCase(childName, name)) {
      return true;
    }
  }
  return false;
}

// The child as a storage, or none when it is absent or a stream.
GsfObject<GsfInfile> ChildStorage(GsfInfile* storage, const std::string& name) {
  GsfObject<GsfInput> child = Child(storage, name);
  if (!child || !GSF_IS_INFILE(child.Get()) ||
      gsf_infile_num_children(GSF_INFILE(child.Get())) < 0) {
    return {};
  }
  g_object_ref(child.Get());
  return GsfObject<GsfInfile>(GSF_INFILE(child.Get()));
}

// All bytes of a stream, refused when it declares more than `most`.
std::string ReadWhole(GsfInput* input, std::uint64_t most, const std::string& what) {
  const gsf_off_t size = gsf_input_size(input);
  if (size < 0 || static_cast<std::uint64_t>(size) > most) {
    throw FormatError(what + " declares " + std::to_string(size) + " bytes, more than its " +
                      "container can hold");
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0 && gsf_input_read(input, static_cast<std::size_t>(size),
                                 reinterpret_cast<guint8*>(bytes.data())) == nullptr) {
    throw FormatError(what + " is cut off or damaged");
  }
  return bytes;
}

// The streams of a project storage of a compound file held in memory.
class CompoundFileStorage : public ProjectStorage {
 public:
  CompoundFileStorage(GsfObject<GsfInfile> project, GsfObject<GsfInfile> vba,
                      std::uint64_t containerSize)
      : project_(std::move(project)), vba_(std::move(vba)), containerSize_(containerSize) {}

  std::optional<std::string> ProjectStream() override { return Read(project_.Get(), "PROJECT"); }
  std::optional<std::string> VbaStream(std::string_view name) override {
    return Read(vba_.Get(), std::string(name));
  }

 private:
  std::optional<std::string> Read(GsfInfile* storage, const std::string& name) const {
    GsfObject<GsfInput> stream = Child(storage, name);
    if (!stream) {
      return std::nullopt;
    }
    return ReadWhole(stream.Get(), containerSize_, "stream '" + name + "'");
  }

  GsfObject<GsfInfile> project_;
  GsfObject<GsfInfile> vba_;
  std::uint64_t containerSize_;
};

VbaProject ReadProjectStorage(GsfObject<GsfInfile> project, std::uint64_t containerSize,
                              const std::string& where) {
  GsfObject<GsfInfile> vba = ChildStorage(project.Get(), "VBA");
  if (!vba) {
    throw DocumentError(where + " has no VBA storage");
  }
  CompoundFileStorage storage(std::move(project), std::move(vba), containerSize);
  try {
    return ReadVbaProject(storage);
  } catch (const FormatError& e) {
    throw DocumentError(std::string("its VBA project cannot be read: ") + e.what());
  }
}

GsfObject<GsfInfile> OpenCompoundFile(std::string_view bytes, GsfObject<GsfInput>& input,
                                      const std::string& what) {
  input = MemoryInput(bytes);
  GsfErrorHolder error;
  GsfObject<GsfInfile> root(gsf_infile_msole_new(input.Get(), error.Out()));
  if (!root) {
    throw DocumentError(what + " is a damaged compound file (" +
                        error.Message("it cannot be opened") + ")");
  }
  return root;
}

// The first bytes of a stream of the root, for the checks of encryption; empty when absent.
std::string Head(GsfInfile* root, const std::string& name, std::size_t most) {
  GsfObject<GsfInput> stream = Child(root, name);
  if (!stream) {
    return {};
  }
  const gsf_off_t size = gsf_input_size(stream.Get());
  std::string bytes(
      static_cast<std::size_t>(std::min<gsf_off_t>(size, static_cast<gsf_off_t>(most))), '\0');
  if (!bytes.empty() && gsf_input_read(stream.Get(), bytes.size(),
                                       reinterpret_cast<guint8*>(bytes.data())) == nullptr) {
    return {};
  }
  return bytes;
}

// Whether a binary workbook's or document's main stream says it is encrypted: a FILEPASS record
// among the first records of a workbook; the fEncrypted flag of a Word document's FIB.
bool BinaryDocumentIsEncrypted(GsfInfile* root, OfficeApplication application) {
  if (application == OfficeApplication::Word) {
    const std::string fib = Head(root, "WordDocument", 12);
    return fib.size() >= 12 && (ReadU16(fib, 10) & 0x0100U) != 0;
  }
  if (application == OfficeApplication::Excel) {
    std::string workbook = Head(root, "Workbook", 256);
    if (workbook.empty()) {
      workbook = Head(root, "Book", 256);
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

OfficeDocument ReadCompoundDocument(std::string_view bytes) {
  GsfObject<GsfInput> input;
  GsfObject<GsfInfile> root = OpenCompoundFile(bytes, input, "it");
  if (HasChild(root.Get(), "EncryptedPackage")) {
    throw DocumentError(
        "it is encrypted with a password; save it without one to search its macros");
  }
  OfficeDocument document;
  std::string projectStorage;
  if (HasChild(root.Get(), "Workbook") || HasChild(root.Get(), "Book")) {
    document.application = OfficeApplication::Excel;
    projectStorage = "_VBA_PROJECT_CUR";
  } else if (HasChild(root.Get(), "WordDocument")) {
    document.application = OfficeApplication::Word;
    projectStorage = "Macros";
  } else if (HasChild(root.Get(), "PowerPoint Document")) {
    throw DocumentError(
        "a PowerPoint 97-2003 presentation: its macros are kept inside its main stream and are "
        "not read; save it as .pptm to search them");
  } else if (ChildStorage(root.Get(), "VBA")) {
    // A vbaProject.bin on its own.
    document.project = ReadProjectStorage(std::move(root), bytes.size(), "it");
    return document;
  } else {
    throw DocumentError("a compound file that is neither a workbook nor a Word document");
  }
  GsfObject<GsfInfile> project = ChildStorage(root.Get(), projectStorage);
  if (!project) {
    if (BinaryDocumentIsEncrypted(root.Get(), document.application)) {
      throw DocumentError(
          "it is encrypted with a password; save it without one to search its macros");
    }
    return document;
  }
  document.project =
      ReadProjectStorage(std::move(project), bytes.size(), "its storage " + projectStorage);
  return document;
}

OfficeApplication ApplicationOfPart(GsfInput* part) {
  GsfInfile* folder = gsf_input_container(part);
  const char* name = folder != nullptr ? gsf_input_name(GSF_INPUT(folder)) : nullptr;
  const std::string_view folderName = name != nullptr ? name : "";
  if (folderName == "xl") {
    return OfficeApplication::Excel;
  }
  if (folderName == "word") {
    return OfficeApplication::Word;
  }
  if (folderName == "ppt") {
    return OfficeApplication::PowerPoint;
  }
  return OfficeApplication::Other;
}

OfficeDocument ReadPackage(std::string_view bytes) {
  GsfObject<GsfInput> input = MemoryInput(bytes);
  GsfErrorHolder zipError;
  GsfObject<GsfInfile> zip(gsf_infile_zip_new(input.Get(), zipError.Out()));
  if (!zip) {
    throw DocumentError("it is a damaged zip package (" + zipError.Message("it cannot be opened") +
                        ")");
  }
  GsfErrorHolder mainError;
  GsfObject<GsfInput> main(gsf_open_pkg_open_rel_by_type(
      GSF_INPUT(zip.Get()), kOfficeDocumentRelationship, mainError.Out()));
  if (!main) {
    throw DocumentError("a zip package without the main part of an Office document (" +
                        mainError.Message("no officeDocument relationship") + ")");
  }
  OfficeDocument document;
  document.application = ApplicationOfPart(main.Get());
  if (gsf_open_pkg_lookup_rel_by_type(main.Get(), kVbaProjectRelationship) == nullptr) {
    return document;
  }
  GsfErrorHolder vbaError;
  GsfObject<GsfInput> vba(
      gsf_open_pkg_open_rel_by_type(main.Get(), kVbaProjectRelationship, vbaError.Out()));
  if (!vba) {
    throw DocumentError("its vbaProject relationship leads to no part (" +
                        vbaError.Message("the part is missing") + ")");
  }
  // Seeking inside a zip member is slow: the compound file is opened from memory.
  std::string bin;
  try {
    bin = ReadWhole(vba.Get(), kMostPackageMember, "its part vbaProject.bin");
  } catch (const FormatError& e) {
    throw DocumentError(e.what());
  }
  GsfObject<GsfInput> binInput;
  GsfObject<GsfInfile> binRoot = OpenCompoundFile(bin, binInput, "its vbaProject.bin");
  document.project = ReadProjectStorage(std::move(binRoot), bin.size(), "its vbaProject.bin");
  return document;
}

}  // namespace

void RegisterContainerTypes() {
  // Every type the reading goes through, the boxed ones (sorting keys of compound-file names,
  // timestamps of zip members) registered by being asked for.
  gsf_msole_sorting_key_get_type();
  gsf_timestamp_get_type();
  for (const GType type : {gsf_input_get_type(), gsf_infile_get_type(), gsf_input_memory_get_type(),
                           gsf_shared_memory_get_type(), gsf_input_proxy_get_type(),
                           gsf_infile_zip_get_type(), gsf_infile_msole_get_type()}) {
    g_type_class_unref(g_type_class_ref(type));
  }
}

void QuietContainerMessages() {
  for (const char* domain :
       {"libgsf", "libgsf:msole", "libgsf:zip", "libgsf:open_pkg", "XML", "GLib"}) {
    g_log_set_handler(
        domain,
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                    G_LOG_LEVEL_MESSAGE),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
  }
}

OfficeDocument ReadOfficeDocument(std::string_view bytes) {
  switch (ContainerOf(bytes)) {
    case Container::Zip:
      return ReadPackage(bytes);
    case Container::CompoundFile:
      return ReadCompoundDocument(bytes);
    case Container::None:
      break;
  }
  throw DocumentError("it is neither a zip package nor a compound file");
}

}  // namespace tessaly::office
