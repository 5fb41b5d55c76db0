#pragma once
// windows.h as every source of the Windows build sees it: first of all (the toolchain file includes this
// header ahead of each C++ source), so that the names it maps to their A or W forms map the same way in every
// file. The toolkit has methods of its own under a few of these names; they are taken back, so that the
// toolkit's names stay its own and calls to Win32 name the A or W form, as the program's sources do anyway.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The toolkit has a MulDiv of its own, with the same rounding; the system's is declared under another name.
#define MulDiv Win32MulDiv
#include <windows.h>
// (after windows.h, which it needs)
#include <shellapi.h>
#undef MulDiv

#undef AddForm
#undef CreateWindow
#undef DrawText
#undef MessageBox
#undef RegisterClass
#undef TextOut
#undef VK_ESCAPE
#undef VK_RETURN
