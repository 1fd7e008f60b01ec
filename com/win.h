#pragma once

// The Windows headers, once for all of Tessaly's Windows code. The A/W macros that collide with
// names of the portable interfaces (Platform::MessageBox) are removed.

// Unicode throughout: the W functions and wide resource names.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE  // NOLINT(bugprone-reserved-identifier): the C runtime's own switch
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <ocidl.h>
#include <oleauto.h>
#include <olectl.h>
#include <windows.h>

#undef MessageBox
