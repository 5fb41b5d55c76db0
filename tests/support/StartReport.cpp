// Wraps the services' CreateProcessA (the linker's --wrap, see setup_report_starts in tests/CMakeLists.txt)
// to tell each start through TellStart.

#include "StartReport.h"
#include "win32/Win32.h"

#include <unistd.h>

// The services' function under its linker name (C++ linkage), as --wrap names it.
#define SERVICES_CREATE_PROCESS                                                                              \
    _Z14CreateProcessAPKcPcP19SECURITY_ATTRIBUTESS3_ijPvS0_P12STARTUPINFOAP19PROCESS_INFORMATION
// ## pastes its operands unexpanded. The extra step through NAMED expands SERVICES_CREATE_PROCESS
// first; JOIN alone would produce __real_SERVICES_CREATE_PROCESS.
#define JOIN(A, B) A##B
#define NAMED(Prefix, Name) JOIN(Prefix, Name)

// The linker resolves this name to the services' own function. extern "C" keeps the already
// mangled name from being mangled again.
extern "C" BOOL NAMED(__real_, SERVICES_CREATE_PROCESS)(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES,
                                                        LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                                        LPSTARTUPINFOA, LPPROCESS_INFORMATION);

// Calls to the function land here through --wrap. The parameters must match the real function's,
// since the linker compares names only.
extern "C" BOOL NAMED(__wrap_, SERVICES_CREATE_PROCESS)(LPCSTR Application, LPSTR CommandLine,
                                                        LPSECURITY_ATTRIBUTES Process,
                                                        LPSECURITY_ATTRIBUTES Thread, BOOL Inherit,
                                                        DWORD Flags, LPVOID Environment, LPCSTR Folder,
                                                        LPSTARTUPINFOA Startup, LPPROCESS_INFORMATION Info) {
    // Copied before the call, because CommandLine is a writable buffer the callee may change. A
    // null command line is told as an empty one.
    const std::string Line = CommandLine != nullptr ? CommandLine : "";
    const BOOL Started = NAMED(__real_, SERVICES_CREATE_PROCESS)(
        Application, CommandLine, Process, Thread, Inherit, Flags, Environment, Folder, Startup, Info);
    // Saved before TellStart, whose own calls could change the last error, and put back so that
    // the caller sees the real function's error.
    const DWORD Error = GetLastError();
    TellStart(std::string(Started ? "1 " : "0 ") + Line);
    SetLastError(Error);
    return Started;
}

// Weak, so an ordinary definition in a test program replaces it at link time. A failed write ends
// the process with code 3 rather than losing a report unnoticed.
[[gnu::weak]] void TellStart(const std::string& Report) {
    const std::string Line = "started " + Report + "\n";
    if (write(1, Line.data(), Line.size()) < 0) _exit(3);
}
