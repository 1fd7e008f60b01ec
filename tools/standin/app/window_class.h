#pragma once

// Registers a window class of the stand-in IDE: its procedure, the arrow cursor and a system
// colour as background.

#include "com/win.h"

namespace tessaly::standin::app {

inline void RegisterWindowClassOf(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                                  int backgroundColour) {
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = procedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  type.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(backgroundColour + 1));
  type.lpszClassName = name;
  RegisterClassExW(&type);
}

}  // namespace tessaly::standin::app
