// A bus whose listener takes no one (its backlog full: a stopped bus that enough clients tried) makes
// connect() wait; the program's own thread must not.

#include "vcl/backend/x11/X11DBus.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
struct TFullListener {
    std::string Folder, Path;
    int Fd = -1;
    std::vector<int> Clients; // ours, filling the backlog

    TFullListener() {
        char Template[] = "/tmp/dbus-connect-XXXXXX";
        Folder = mkdtemp(Template);
        Path = Folder + "/bus";
        Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un A{};
        A.sun_family = AF_UNIX;
        std::strcpy(A.sun_path, Path.c_str());
        EXPECT_EQ(bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
        EXPECT_EQ(listen(Fd, 0), 0);
        for (;;) {
            const int C = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (connect(C, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) {
                EXPECT_EQ(errno, EAGAIN);
                close(C);
                break;
            }
            Clients.push_back(C);
        }
    }
    ~TFullListener() {
        for (int C : Clients)
            close(C);
        close(Fd);
        unlink(Path.c_str());
        rmdir(Folder.c_str());
    }
    // The next client waiting, taken; -1 when none comes within 10 s.
    int Accept() const {
        pollfd P = {Fd, POLLIN, 0};
        return poll(&P, 1, 10000) == 1 ? accept4(Fd, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    }
};

bool Ready(const dbus::TBus& B, int Milliseconds) {
    pollfd P = {B.Fd(), B.Events(), 0};
    return P.fd >= 0 && poll(&P, 1, Milliseconds) == 1;
}
} // namespace

// Open returns while connect() waits; the connection comes once the listener takes it, or, when the bus was
// left meanwhile, is closed by the thread that made it.
TEST(DBusConnect, AFullBacklogIsWaitedForOffTheProgramsThread) {
    const dbus::TDBus* D = dbus::Api();
    if (!D) GTEST_SKIP() << "libdbus-1.so.3 is not installed";
    alarm(60); // an Open that waits ends the test here, not at ctest's limit
    for (const bool Left : {false, true}) {
        SCOPED_TRACE(Left ? "left while connecting" : "waited for");
        TFullListener L;
        ASSERT_FALSE(L.Clients.empty());
        auto B = std::make_unique<dbus::TBus>(*D);
        ASSERT_TRUE(B->Open("unix:path=" + L.Path));
        EXPECT_TRUE(B->Connected());
        EXPECT_EQ(B->Connection(), nullptr);
        EXPECT_EQ(B->HelloSerial(), 0u);
        EXPECT_FALSE(Ready(*B, 0));
        if (Left) B.reset();
        // One of ours taken makes room for the bus's connect.
        const int Ours = L.Accept();
        ASSERT_GE(Ours, 0);
        close(Ours);
        const int Peer = L.Accept();
        ASSERT_GE(Peer, 0);
        if (Left) {
            // Closed without a word beyond the authentication's first bytes.
            pollfd P = {Peer, POLLIN, 0};
            char Buffer[256];
            ssize_t N = 1;
            while (N > 0 && poll(&P, 1, 10000) == 1)
                N = read(Peer, Buffer, sizeof Buffer);
            EXPECT_EQ(N, 0);
        } else {
            ASSERT_TRUE(Ready(*B, 10000));
            B->Pump();
            EXPECT_NE(B->Connection(), nullptr);
            EXPECT_NE(B->HelloSerial(), 0u);
            EXPECT_TRUE(B->Connected());
        }
        close(Peer);
    }
    alarm(0);
}
