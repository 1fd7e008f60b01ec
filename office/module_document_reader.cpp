#include "office/module_document_reader.h"

#include <dlfcn.h>

#include <utility>

namespace tessaly::office {

namespace {

std::string LastLoadError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown error";
}

}  // namespace

ModuleDocumentReader::ModuleDocumentReader(std::vector<std::filesystem::path> directories)
    : directories_(std::move(directories)) {}

ModuleDocumentReader::~ModuleDocumentReader() = default;

void ModuleDocumentReader::Closer::operator()(void* handle) const {
  dlclose(handle);
}

std::string_view ModuleDocumentReader::FileName() {
  return TESSALY_READER_MODULE_FILE;
}

OfficeDocument ModuleDocumentReader::Read(std::string_view bytes) {
  const ReaderModuleFunctions* functions = Functions();
  if (functions == nullptr) {
    throw DocumentError(error_);
  }
  return functions->readOfficeDocument(bytes);
}

const ReaderModuleFunctions* ModuleDocumentReader::Functions() {
  std::call_once(opened_, [this] { Open(); });
  return functions_;
}

void ModuleDocumentReader::Open() {
  std::string tried;
  for (const std::filesystem::path& directory : directories_) {
    const std::filesystem::path file = (directory / FileName()).lexically_normal();
    if (!tried.empty()) {
      tried += "; ";
    }
    std::unique_ptr<void, Closer> handle(dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle) {
      tried += LastLoadError();
      continue;
    }
    void* entry = dlsym(handle.get(), kReaderModuleEntryPoint);
    if (entry == nullptr) {
      tried += file.string() + ": not the reader's module (" + LastLoadError() + ")";
      continue;
    }
    const ReaderModuleFunctions* functions = reinterpret_cast<ReaderModuleEntryPoint>(entry)();
    if (functions == nullptr || functions->version != kReaderModuleVersion) {
      tried += file.string() + ": a module of another build (reader version " +
               (functions == nullptr ? std::string("none") : std::to_string(functions->version)) +
               ", this program needs " + std::to_string(kReaderModuleVersion) +
               "); install this program and its module together";
      continue;
    }
    handle_ = std::move(handle);
    functions_ = functions;
    return;
  }
  error_ = "the reader of Office documents cannot be loaded: " +
           (tried.empty() ? "no directory to look for " + std::string(FileName()) + " in" : tried);
}

}  // namespace tessaly::office
