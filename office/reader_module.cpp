// The loadable module of the reader of Office documents: its entry point hands back the reader's
// functions. Everything else in the module stays hidden.

#include "office/reader_module.h"

#include "office/document_reader.h"

extern "C" __attribute__((visibility("default"))) const tessaly::office::ReaderModuleFunctions*
tessaly_office_reader_v1() {
  static constexpr tessaly::office::ReaderModuleFunctions kFunctions{
      tessaly::office::kReaderModuleVersion, &tessaly::office::ReadOfficeDocument};
  return &kFunctions;
}
