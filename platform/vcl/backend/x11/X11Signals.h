#pragma once
// The stop signals (TERM, INT, HUP) are taken by a handler that only notes them in x11::Shared and wakes the
// event wait through its pipe, which then reports the stop.

namespace x11 {
// Once for the program; where no pipe can be made the signals keep their default action.
void InstallSignals();
} // namespace x11
