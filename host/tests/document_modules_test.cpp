// The folder of an Office document's document modules, told by the document's file name.

#include "host/document_modules.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::host {
namespace {

TEST(DocumentModules, TheExtensionInAnyCaseNamesTheApplication) {
  const struct {
    const char* fileName;
    std::int32_t type;
  } cases[] = {
      {"C:\\Books\\Ledger.xlsm", kExcelDocumentModule},
      {"Book1.XLSB", kExcelDocumentModule},
      {"/home/a/Tools.xlam", kExcelDocumentModule},
      {"old.xls", kExcelDocumentModule},
      {"Report.docm", kWordDocumentModule},
      {"Normal.dotm", kWordDocumentModule},
      {"Deck.PPTM", kPowerPointDocumentModule},
      {"Addin.ppam", kPowerPointDocumentModule},
      {"Data.accdb", kOtherDocumentModule},
      {"", kOtherDocumentModule},  // a document never saved
      {"Book1", kOtherDocumentModule},
      {"C:\\a.xlsm\\Book1", kOtherDocumentModule},  // a dot in a folder's name only
      {"Ledger.xlsm.bak", kOtherDocumentModule},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DocumentModuleTypeOf(c.fileName), c.type) << c.fileName;
  }
}

}  // namespace
}  // namespace tessaly::host
