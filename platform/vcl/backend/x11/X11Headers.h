#pragma once
// Xlib for the files of this back end. Include after vcl/backend/Backend.h: Xlib's macros None and Expose
// would otherwise rewrite the event kinds of the toolkit's interface, so they are replaced by constants here.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

namespace x11 {
constexpr unsigned long NoneId = None;
constexpr int ExposeEvent = Expose;
} // namespace x11
#undef None
#undef Expose
