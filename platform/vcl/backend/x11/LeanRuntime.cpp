// Linked into the portable Linux programs only, ahead of their static C++ runtime, to keep parts of that
// runtime out of a program that starts from slow media.

#include <cstddef>

// The runtime's answer to an uncaught exception names the exception's type, demangled, on standard error; the
// demangler behind it is a third of the program's code (some 100 KB). RunProgram catches every exception, so
// that answer never runs; where it would, it names the type as the compiler spelt it.
extern "C" char* __cxa_demangle(const char*, char*, std::size_t*, int* Status) {
    if (Status) *Status = -2; // not a name the demangler takes
    return nullptr;
}
