#pragma once
// Starting programs the Windows way: no shell, not waited for, outliving the caller.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace Posix {

// Splits a command line as Windows programs do: the program name ends at its closing quote or at the first
// blank, with no escapes; each later argument follows the backslash and quote rules of the C runtime.
std::vector<std::string> SplitCommandLine(std::string_view Line);

// The first file named Name in the folders of PATH; empty when there is none.
std::string SearchPath(const std::string& Name);

// Starts Program (a native program or a "#!" script) in a session of its own, so it neither dies with the
// caller nor takes the terminal's signals, and leaves no zombie: the caller reaps the short-lived middle
// process at once and the program is adopted by init. Env is null for the caller's environment, Dir null for
// the caller's folder. False with the errno of the failed start.
bool SpawnDetached(const std::string& Program, const std::vector<std::string>& Args, char* const* Env,
                   const char* Dir, pid_t& Pid, int& Errno);

} // namespace Posix
