#include "X11DBus.h"

#include "vcl/backend/LibraryLoad.h"

#include <algorithm>
#include <dlfcn.h>
#include <poll.h>

namespace dbus {
// Loaded once, when the program first looks for the accessibility bus; null where libdbus is missing.
const TDBus* Api() {
    static TDBus D;
    static const bool Usable = [] {
        void* L = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!L) return false;
        bool Whole = true;
#define SETUP_LOAD_DBUS_CALL(Returns, Name, Parameters, Symbol)                                              \
    Whole = SETUP_LOAD_CALL(dlsym, L, D.Name, Symbol) && Whole;
        SETUP_DBUS_CALLS(SETUP_LOAD_DBUS_CALL)
        return Whole;
    }();
    return Usable ? &D : nullptr;
}

bool IsUnixAddress(const std::string& Address) {
    bool Any = false;
    size_t Start = 0;
    for (;;) {
        const size_t End = std::min(Address.find(';', Start), Address.size());
        const std::string Entry = Address.substr(Start, End - Start);
        if (!Entry.empty()) {
            if (Entry.compare(0, 5, "unix:") != 0) return false;
            int Places = 0;
            size_t Key = 5;
            for (;;) {
                const size_t Comma = std::min(Entry.find(',', Key), Entry.size());
                const std::string Pair = Entry.substr(Key, Comma - Key);
                const size_t Equals = Pair.find('=');
                const std::string Name = Pair.substr(0, Equals);
                if (Equals == std::string::npos || Equals + 1 == Pair.size()) return false;
                if (Name == "path" || Name == "abstract")
                    ++Places;
                else if (Name != "guid")
                    return false;
                if (Comma == Entry.size()) break;
                Key = Comma + 1;
            }
            if (Places != 1) return false;
            Any = true;
        }
        if (End == Address.size()) return Any;
        Start = End + 1;
    }
}

TBus::~TBus() {
    if (!FC) return;
    FD.CloseConnection(FC); // its watches go with it
    FD.UnrefConnection(FC);
}

// libdbus connects a unix socket at once while the listener's backlog has room (a stopped dbus-daemon's has);
// all the rest, authentication included, happens as the socket is served.
bool TBus::Open(const std::string& Address) {
    if (FC || !IsUnixAddress(Address)) return false;
    TDBusError E;
    FD.ErrorInit(&E);
    FC = FD.OpenPrivate(Address.c_str(), &E);
    FD.ErrorFree(&E);
    if (!FC) return false;
    FD.SetExitOnDisconnect(FC, false); // a bus that goes away is no reason for the launcher to end
    DBusMessage* Hello =
        FD.NewCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    if (!FD.SetWatchFunctions(FC, AddWatch, RemoveWatch, WatchToggled, this, nullptr) || !Hello ||
        !(FHello = Send(Hello))) {
        if (Hello) FD.Unref(Hello);
        FD.CloseConnection(FC);
        FD.UnrefConnection(FC);
        FC = nullptr;
        return false;
    }
    FD.Unref(Hello);
    return true;
}

TBool TBus::AddWatch(DBusWatch* W, void* Self) {
    static_cast<TBus*>(Self)->FWatches.push_back(W);
    return true;
}

void TBus::RemoveWatch(DBusWatch* W, void* Self) {
    auto& Watches = static_cast<TBus*>(Self)->FWatches;
    Watches.erase(std::remove(Watches.begin(), Watches.end(), W), Watches.end());
}

int TBus::Fd() const {
    for (DBusWatch* W : FWatches)
        if (FD.WatchEnabled(W)) return FD.WatchFd(W);
    return -1;
}

short TBus::Events() const {
    short Events = 0;
    for (DBusWatch* W : FWatches) {
        if (!FD.WatchEnabled(W)) continue;
        if (FD.WatchFlags(W) & WatchReadable) Events |= POLLIN;
        if (FD.WatchFlags(W) & WatchWritable) Events |= POLLOUT;
    }
    return Events;
}

void TBus::Pump() {
    pollfd P = {Fd(), Events(), 0};
    if (P.fd < 0 || poll(&P, 1, 0) <= 0) return;
    const unsigned Ready = (P.revents & POLLIN ? WatchReadable : 0) |
                           (P.revents & POLLOUT ? WatchWritable : 0) |
                           (P.revents & POLLERR ? WatchError : 0) | (P.revents & POLLHUP ? WatchHangup : 0);
    // Handling one watch can add or remove the others.
    const std::vector<DBusWatch*> Watches = FWatches;
    for (DBusWatch* W : Watches) {
        if (std::find(FWatches.begin(), FWatches.end(), W) == FWatches.end() || !FD.WatchEnabled(W)) continue;
        const unsigned Flags = Ready & (FD.WatchFlags(W) | WatchError | WatchHangup);
        if (Flags) FD.WatchHandle(W, Flags);
    }
}

std::uint32_t TBus::Send(DBusMessage* M) {
    std::uint32_t Serial = 0;
    return M && FC && FD.Send(FC, M, &Serial) ? Serial : 0;
}
} // namespace dbus
