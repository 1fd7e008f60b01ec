#pragma once

// The names Tessaly is known by outside its code: the ProgIDs of its two classes (the type
// library's name and the class's, as tessaly.idl declares them) and the name the IDE shows for
// the add-in, its menu item and its tool window. The registration, the version resource and the
// code take them from here; each macro is the text itself, for narrow and wide literals alike
// (L"" TESSALY_ADDIN_PROGID), and for the resource compiler, which reads only the macros.
#define TESSALY_ADDIN_PROGID "Tessaly.Connect"
#define TESSALY_DOCUMENT_PROGID "Tessaly.udUI"
#define TESSALY_DISPLAY_NAME "Orvik Code Finder"

#ifdef __cplusplus
namespace tessaly::addin {

// The add-in's ProgID, under which it finds its own object among the IDE's add-ins.
inline constexpr const char* kAddInProgId = TESSALY_ADDIN_PROGID;
inline constexpr const wchar_t* kAddInProgIdWide = L"" TESSALY_ADDIN_PROGID;
// The ProgID of the document class the tool window holds.
inline constexpr const char* kDocumentProgId = TESSALY_DOCUMENT_PROGID;
inline constexpr const wchar_t* kDocumentProgIdWide = L"" TESSALY_DOCUMENT_PROGID;
// The add-in's name in the IDE's Add-In Manager, and the caption of its menu item and window.
inline constexpr const char* kDisplayName = TESSALY_DISPLAY_NAME;
inline constexpr const wchar_t* kDisplayNameWide = L"" TESSALY_DISPLAY_NAME;

}  // namespace tessaly::addin
#endif
