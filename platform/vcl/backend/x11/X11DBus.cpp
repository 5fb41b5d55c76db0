#include "X11DBus.h"

#include "vcl/backend/LibraryLoad.h"

#include <algorithm>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#include <utility>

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
        // A connection is made on a thread of its own (TBus::Open); older libraries lock nothing unless told.
        return Whole && D.ThreadsInitDefault();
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

// What the connecting thread hands over. The thread closes the write end of Ready when it is done, which
// wakes the program's poll; the bus and the thread each hold it, and whoever lets go last frees it.
struct TBus::TConnecting {
    const TDBus* D = nullptr;
    std::string Address;
    pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;
    bool Done = false;
    bool Left = false; // the bus no longer waits for it
    DBusConnection* C = nullptr;
    int Ready[2] = {-1, -1};
    int Holders = 2;
    ~TConnecting() {
        for (int Fd : Ready)
            if (Fd >= 0) close(Fd);
    }
};

namespace {
void Drop(const TDBus& D, DBusConnection* C) {
    D.CloseConnection(C); // its watches go with it
    D.UnrefConnection(C);
}

void Release(TBus::TConnecting* Job) {
    pthread_mutex_lock(&Job->Lock);
    const bool Last = --Job->Holders == 0;
    pthread_mutex_unlock(&Job->Lock);
    if (Last) delete Job;
}

void* Connect(void* Handed) noexcept {
    auto* Job = static_cast<TBus::TConnecting*>(Handed);
    const TDBus& D = *Job->D;
    TDBusError E;
    D.ErrorInit(&E);
    DBusConnection* C = D.OpenPrivate(Job->Address.c_str(), &E);
    D.ErrorFree(&E);
    if (C) D.SetExitOnDisconnect(C, false); // a bus that goes away is no reason for the launcher to end
    pthread_mutex_lock(&Job->Lock);
    const bool Left = Job->Left;
    if (!Left) Job->C = C;
    Job->Done = true;
    close(Job->Ready[1]);
    Job->Ready[1] = -1;
    pthread_mutex_unlock(&Job->Lock);
    if (Left && C) Drop(D, C);
    Release(Job);
    return nullptr;
}
} // namespace

TBus::~TBus() {
    if (FConnecting) {
        pthread_mutex_lock(&FConnecting->Lock);
        FConnecting->Left = true;
        DBusConnection* C = std::exchange(FConnecting->C, nullptr);
        pthread_mutex_unlock(&FConnecting->Lock);
        if (C) Drop(FD, C);
        Release(FConnecting);
    }
    if (FC) Drop(FD, FC);
}

bool TBus::Open(const std::string& Address) {
    if (FC || FConnecting || !IsUnixAddress(Address)) return false;
    auto* Job = new TConnecting;
    Job->D = &FD;
    Job->Address = Address;
    if (pipe2(Job->Ready, O_CLOEXEC) != 0) {
        delete Job;
        return false;
    }
    // Signals are the main thread's to take: its event wait is what they must wake.
    sigset_t All, Old;
    sigfillset(&All);
    pthread_sigmask(SIG_SETMASK, &All, &Old);
    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    pthread_attr_setdetachstate(&Attributes, PTHREAD_CREATE_DETACHED); // a connect that never ends is left
    pthread_t Thread;
    const bool Started = pthread_create(&Thread, &Attributes, Connect, Job) == 0;
    pthread_attr_destroy(&Attributes);
    pthread_sigmask(SIG_SETMASK, &Old, nullptr);
    if (!Started) {
        delete Job;
        return false;
    }
    FConnecting = Job;
    return true;
}

// The connection is ours from here: it is served from the program's poll, and Hello is queued at once.
bool TBus::Begin(DBusConnection* C) {
    FC = C;
    DBusMessage* Hello =
        FD.NewCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello");
    if (!FD.SetWatchFunctions(FC, AddWatch, RemoveWatch, WatchToggled, this, nullptr) || !Hello ||
        !(FHello = Send(Hello))) {
        if (Hello) FD.Unref(Hello);
        Drop(FD, FC);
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
    if (FConnecting) return FConnecting->Ready[0];
    for (DBusWatch* W : FWatches)
        if (FD.WatchEnabled(W)) return FD.WatchFd(W);
    return -1;
}

short TBus::Events() const {
    if (FConnecting) return POLLIN;
    short Events = 0;
    for (DBusWatch* W : FWatches) {
        if (!FD.WatchEnabled(W)) continue;
        if (FD.WatchFlags(W) & WatchReadable) Events |= POLLIN;
        if (FD.WatchFlags(W) & WatchWritable) Events |= POLLOUT;
    }
    return Events;
}

void TBus::Pump() {
    if (FConnecting) {
        pthread_mutex_lock(&FConnecting->Lock);
        const bool Done = FConnecting->Done;
        DBusConnection* C = std::exchange(FConnecting->C, nullptr);
        pthread_mutex_unlock(&FConnecting->Lock);
        if (!Done) return;
        Release(std::exchange(FConnecting, nullptr));
        if (!C || !Begin(C)) return; // no longer Connected()
    }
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
