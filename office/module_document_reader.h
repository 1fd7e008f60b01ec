#pragma once

// The reader of Office documents in its loadable module (office/reader_module.h), opened when
// the first document is read: a program that meets no document never maps the reader.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "office/document_reader.h"
#include "office/reader_module.h"

namespace tessaly::office {

class ModuleDocumentReader final : public DocumentReader {
 public:
  // Looks for the module in these directories, in this order, when it is first needed; opens
  // nothing yet.
  explicit ModuleDocumentReader(std::vector<std::filesystem::path> directories);
  ~ModuleDocumentReader() override;
  ModuleDocumentReader(const ModuleDocumentReader&) = delete;
  ModuleDocumentReader& operator=(const ModuleDocumentReader&) = delete;

  // Opens the module on first need. When it cannot be opened, this and every later call throw
  // DocumentError naming each file tried and why it was not taken.
  OfficeDocument Read(std::string_view bytes) override;

  // The module's file name, the same in the build tree and where it is installed.
  static std::string_view FileName();

 private:
  struct Closer {
    void operator()(void* handle) const;
  };

  // The module's functions, or none with error_ saying why; opens it once, on the first thread
  // that asks.
  const ReaderModuleFunctions* Functions();
  void Open();

  std::vector<std::filesystem::path> directories_;
  std::once_flag opened_;
  std::unique_ptr<void, Closer> handle_;
  const ReaderModuleFunctions* functions_ = nullptr;
  std::string error_;
};

}  // namespace tessaly::office
