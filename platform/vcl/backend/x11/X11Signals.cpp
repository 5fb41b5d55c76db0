/*
 * Turns stop signals into a flag and a pipe byte that ends poll's sleep.
 */
#include "X11Signals.h"

#include "X11Backend.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

x11::TShared x11::Shared;

namespace {
void OnSignal(int) {
    x11::Shared.SignalSeen = 1;
    // The interrupted code may still need errno, which write can change.
    int Saved = errno;
    char Byte = 1;
    [[maybe_unused]] auto N = write(x11::Shared.SignalPipe[1], &Byte, 1);
    errno = Saved;
}
} // namespace

void x11::InstallSignals() {
    if (x11::Shared.SignalPipe[0] >= 0) return;
    // Non-blocking, so a full pipe cannot stall the handler, nor an empty one the draining loop in
    // TakeSignal.
    if (pipe2(x11::Shared.SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction Action {};
    Action.sa_handler = OnSignal;
    sigemptyset(&Action.sa_mask);
    Action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &Action, nullptr);
    sigaction(SIGINT, &Action, nullptr);
    sigaction(SIGHUP, &Action, nullptr); // the terminal or the session that started us is gone
}
