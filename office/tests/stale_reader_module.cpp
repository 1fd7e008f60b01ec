// A reader module as another build would leave it: its table says another version.

#include "office/reader_module.h"

extern "C" __attribute__((visibility("default"))) const tessaly::office::ReaderModuleFunctions*
tessaly_office_reader_v1() {
  static constexpr tessaly::office::ReaderModuleFunctions kFunctions{
      tessaly::office::kReaderModuleVersion + 1, nullptr};
  return &kFunctions;
}
