#pragma once

// The interface identifiers of Office's VBA editor (the Visual Basic for Applications
// Extensibility 5.3 library), declared from their documented values. Its object model has the
// VB6 IDE's member names, mostly, but none of its identifiers: the add-in tells the two hosts
// apart by them, and the stand-in IDE answers them in its VBA mode.

#include <guiddef.h>

namespace tessaly::ide::vba {

// {xxxxxxxx-0000-0000-C000-000000000046}: the form of most of the library's identifiers.
constexpr IID OleIid(unsigned long first) {
  return {first, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}
// {xxxxxxxx-E393-11D1-BB03-00C04FB6C4A6}: the project and component interfaces.
constexpr IID ProjectIid(unsigned long first) {
  return {first, 0xE393, 0x11D1, {0xBB, 0x03, 0x00, 0xC0, 0x4F, 0xB6, 0xC4, 0xA6}};
}
// {xxxxxxxx-AC8B-11D1-B6E5-00A0C90F2744}: the add-in interfaces.
constexpr IID AddInIid(unsigned long first) {
  return {first, 0xAC8B, 0x11D1, {0xB6, 0xE5, 0x00, 0xA0, 0xC9, 0x0F, 0x27, 0x44}};
}

inline constexpr IID kVBE = OleIid(0x0002E166);
inline constexpr IID kWindow = OleIid(0x0002E16B);
inline constexpr IID kWindows = {
    0xF57B7ED0, 0xD8AB, 0x11D1, {0x85, 0xDF, 0x00, 0xC0, 0x4F, 0x98, 0xF4, 0x2C}};
inline constexpr IID kEvents = OleIid(0x0002E167);
inline constexpr IID kVBProjects = ProjectIid(0xEEE00919);
inline constexpr IID kVBProject = ProjectIid(0xEEE00915);
inline constexpr IID kVBComponents = ProjectIid(0xEEE0091C);
inline constexpr IID kVBComponent = ProjectIid(0xEEE00921);
inline constexpr IID kCodeModule = OleIid(0x0002E16E);
inline constexpr IID kCodePane = OleIid(0x0002E176);
inline constexpr IID kCodePanes = OleIid(0x0002E172);
inline constexpr IID kAddIns = AddInIid(0xDA936B62);
inline constexpr IID kAddIn = AddInIid(0xDA936B64);
inline constexpr IID kReferences = OleIid(0x0002E17A);

// The outgoing dispinterfaces: a menu item's click source, the project collection, a project's
// component collection, the references.
inline constexpr IID kDispCommandBarControlEvents = OleIid(0x0002E131);
inline constexpr IID kDispVBProjectsEvents = OleIid(0x0002E103);
inline constexpr IID kDispVBComponentsEvents = OleIid(0x0002E116);
inline constexpr IID kDispReferencesEvents = OleIid(0x0002E118);

}  // namespace tessaly::ide::vba
