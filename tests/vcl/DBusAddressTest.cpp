// Only addresses that name sockets to connect to are taken, from the environment or the X root window alike:
// any other transport can run a program or wait on the network.

#include "vcl/backend/x11/X11DBus.h"

#include <gtest/gtest.h>

TEST(DBusAddress, OnlyUnixSocketsToConnectTo) {
    const struct {
        const char* Address;
        bool Taken;
    } Cases[] = {
        {"unix:path=/run/user/1000/bus", true},
        {"unix:abstract=/tmp/dbus-Xy12,guid=0123456789abcdef0123456789abcdef", true},
        {"unix:path=/tmp/a;unix:abstract=b", true},
        {"unix:path=/tmp/a;", true},
        {"unixexec:path=/usr/bin/touch,argv1=/tmp/x", false},
        // Every alternative is one that may be tried.
        {"unix:path=/nowhere;unixexec:path=/usr/bin/touch", false},
        {"tcp:host=localhost,port=1234", false},
        {"nonce-tcp:host=localhost,port=1234,noncefile=/tmp/n", false},
        {"autolaunch:", false},
        {"launchd:env=DBUS_LAUNCHD_SESSION_BUS_SOCKET", false},
        // For listening only.
        {"unix:tmpdir=/tmp", false},
        {"unix:dir=/tmp", false},
        {"unix:runtime=yes", false},
        {"unix:path=/tmp/a,tmpdir=/tmp", false},
        {"unix:path=/tmp/a,abstract=b", false},
        {"unix:", false},
        {"unix:path=", false},
        {"unix:path", false},
        {"UNIX:path=/tmp/a", false},
        {"", false},
        {";", false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(dbus::IsUnixAddress(C.Address), C.Taken) << C.Address;
}
