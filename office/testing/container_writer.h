#pragma once

// Puts the streams of a VBA project into the containers Office keeps them in: a compound file
// (vbaProject.bin, .xls, .doc) and a zip package (.xlsm, .docm, ...).

#include <cstdint>
#include <string>
#include <string_view>

#include "office/testing/project_writer.h"

namespace tessaly::office::testing {

enum class ContainerKind {
  VbaProjectBin,  // the compound file on its own
  Xlsm,           // a workbook package, its main part xl/workbook.xml
  Xlsb,           // a binary workbook package, its main part xl/workbook.bin
  Docm,           // a Word package, its main part word/document.xml
  Pptm,           // a presentation package, its main part ppt/presentation.xml
  Xls,            // a binary workbook: storage _VBA_PROJECT_CUR beside its Workbook stream
  Doc,            // a binary Word document: storage Macros beside its WordDocument stream
};

// The compound file vbaProject.bin holding the streams.
std::string VbaProjectBin(const ProjectStreams& streams);

// A document of that kind holding the streams.
std::string Document(ContainerKind kind, const ProjectStreams& streams);

// A package of that kind whose member names have `\` for `/` (xl\vbaProject.bin), as some
// writers store them.
std::string PackageWithBackslashNames(ContainerKind kind, const ProjectStreams& streams);

// A package of that kind (Xlsm, Xlsb, Docm or Pptm) without a VBA project.
std::string PackageWithoutMacros(ContainerKind kind);

// A package of that kind whose vbaProject.bin part holds these bytes.
std::string PackageWithVbaPart(ContainerKind kind, std::string_view vbaProjectBin);

// A package of that kind whose vbaProject.bin part holds these bytes but declares `size` bytes
// in its local header and its directory entry.
std::string PackageDeclaringVbaPartSize(ContainerKind kind, std::string_view vbaProjectBin,
                                        std::uint32_t size);

// A binary document of that kind (Xls or Doc) without a VBA project.
std::string BinaryWithoutMacros(ContainerKind kind);

// A compound file with the streams of an OOXML document encrypted with a password.
std::string EncryptedPackage();

// A binary Word document (.doc) without macros whose FIB says it is encrypted.
std::string EncryptedWordDocument();

// A binary workbook (.xls) without macros whose FILEPASS record says it is encrypted.
std::string EncryptedWorkbook();

// A PowerPoint 97-2003 presentation (.ppt), its main stream a stand-in.
std::string PowerPointPresentation();

}  // namespace tessaly::office::testing
