#pragma once
// The run-once lists on Linux: what Windows does with them when the user logs on, and how a value written
// into one reaches the next log-on with nothing installed beforehand. A program that writes such a value
// carries the runner along: it copies itself into the registry store, private to the user as the store is,
// and enters that copy in the freedesktop autostart folder. At the log-on the copy starts as the runner: it
// deletes its autostart entry and itself, then runs the lists, so that it runs once and leaves nothing
// behind.

#include <string_view>

namespace Posix {

// For each value under HKEY_LOCAL_MACHINE\...\RunOnce, then under HKEY_CURRENT_USER\...\RunOnce: the value is
// deleted, then its command line is started: an entry that fails or hangs is never run twice. What is not run
// is said on standard error. Answers the exit code: 0, or 1 when an entry of the user's could not be run.
int RunOnceLists();

// Whether a key path ("HKEY_...\...") names one of the two run-once lists.
bool IsRunOnceKey(std::string_view KeyPath);

// Part of PrepareProcess: this program may carry the runner. Started as the carried copy, it runs the lists
// and ends here.
void TakeRunOnceRole();

// After a value was written into a run-once list by a program that carries the runner: its copy in the store
// and the autostart entry that starts it. What stands in the way is said on standard error; the value stays.
void ArrangeRunOnceAtLogOn();

} // namespace Posix
