#pragma once

// The tables from which the search chooses group names and pictures.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaly::search {

// Group names by group index 0..11: the IDE's, then the folders in which the VBA editor shows
// the document modules of each Office application.
constexpr std::array<std::string_view, 12> kGroupNames = {
    "Forms",
    "Modules",
    "Class Modules",
    "User Controls",
    "Property Pages",
    "Designers",
    "User Documents",
    "Related Documents",
    "Microsoft Excel Objects",
    "Microsoft Word Objects",
    "Microsoft PowerPoint Objects",
    "Document Objects",
};

// What a searched component type gives: the component node's picture and its group.
struct ComponentTypeInfo {
  std::string_view image;
  int groupIndex;
};

// The entry of a component type number, or none for a type that is not searched (resource
// files, related documents, unknown numbers).
std::optional<ComponentTypeInfo> LookUpComponentType(std::int32_t type);

// The project node's picture for a project type number 0..3 or an Office document's project
// (100), or none for any other number.
std::optional<std::string_view> LookUpProjectImage(std::int32_t type);

// The 20 picture keys of the image list, in order.
constexpr std::array<std::string_view, 20> kPictureKeys = {
    "StandardExe", "ActiveXExe", "ActiveXDll",  "ActiveXControl", "ActiveXDesigner",
    "ClassModule", "DocObject",  "MSForm",      "PropPage",       "RelatedDocument",
    "ResFile",     "StdModule",  "UserControl", "VBForm",         "VBMDIForm",
    "Close",       "Open",       "Code",        "Procedure",      "Info",
};

// The summary node's texts.
inline constexpr std::string_view kNothingFound = "Search String Not Found";
inline constexpr std::string_view kHitsFound = " hits found.";

// Picture keys and tags that the other parts name.
inline constexpr std::string_view kImageClose = "Close";
inline constexpr std::string_view kImageOpen = "Open";
inline constexpr std::string_view kImageCode = "Code";
inline constexpr std::string_view kImageProcedure = "Procedure";
inline constexpr std::string_view kImageInfo = "Info";
inline constexpr std::string_view kTagGroup = "Group";
inline constexpr std::string_view kTagProcedure = "Procedure";
inline constexpr std::string_view kTagCode = "Code";
// The tag of a hit in a form description (the command-line finder's --designers).
inline constexpr std::string_view kTagDesigner = "Designer";

}  // namespace tessaly::search
