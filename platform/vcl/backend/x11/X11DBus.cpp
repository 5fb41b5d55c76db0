/*
 * Binds libdbus at run time and wraps the few connection steps that need care over ownership. Api
 * fills a table of function pointers from the shared library, and the other functions take that
 * table as their first argument, so a caller must have a non-null result from Api before using
 * them. Connect yields a registered private connection, Call sends a message over it and blocks
 * for the reply, and Disconnect ends it. Failures come back as null, with libdbus's error text
 * dropped.
 */
#include "X11DBus.h"

#include <dlfcn.h>

namespace dbus {
namespace {
// The cast takes its type from the table's field, so the field's declaration must match the
// library's function exactly; nothing checks it here.
template <typename T> bool Load(void* Library, T& Function, const char* Name) {
    Function = reinterpret_cast<T>(dlsym(Library, Name));
    return Function != nullptr;
}

// Waits at most this long for an answer: the program's windows take no input meanwhile.
constexpr int CallTimeout = 1000;
} // namespace

// Loaded once, when the program first looks for the accessibility bus; null where libdbus is missing.
const TDBus* Api() {
    static TDBus D;
    // The static initialiser runs once, so a failure is remembered too: later calls return null
    // without trying again.
    static const bool Usable = [] {
        void* L = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
        return L && Load(L, D.OpenPrivate, "dbus_connection_open_private") &&
               Load(L, D.Register, "dbus_bus_register") &&
               Load(L, D.UniqueName, "dbus_bus_get_unique_name") &&
               Load(L, D.SetExitOnDisconnect, "dbus_connection_set_exit_on_disconnect") &&
               Load(L, D.CloseConnection, "dbus_connection_close") &&
               Load(L, D.UnrefConnection, "dbus_connection_unref") &&
               Load(L, D.UnixFd, "dbus_connection_get_unix_fd") &&
               Load(L, D.ReadWrite, "dbus_connection_read_write") &&
               Load(L, D.Pop, "dbus_connection_pop_message") && Load(L, D.Send, "dbus_connection_send") &&
               Load(L, D.Flush, "dbus_connection_flush") &&
               Load(L, D.Call, "dbus_connection_send_with_reply_and_block") &&
               Load(L, D.Connected, "dbus_connection_get_is_connected") &&
               Load(L, D.NewCall, "dbus_message_new_method_call") &&
               Load(L, D.NewReturn, "dbus_message_new_method_return") &&
               Load(L, D.NewError, "dbus_message_new_error") &&
               Load(L, D.NewSignal, "dbus_message_new_signal") && Load(L, D.Unref, "dbus_message_unref") &&
               Load(L, D.Type, "dbus_message_get_type") && Load(L, D.Path, "dbus_message_get_path") &&
               Load(L, D.Interface, "dbus_message_get_interface") &&
               Load(L, D.Member, "dbus_message_get_member") &&
               Load(L, D.ReplySerial, "dbus_message_get_reply_serial") &&
               Load(L, D.NoReply, "dbus_message_get_no_reply") &&
               Load(L, D.SetAutoStart, "dbus_message_set_auto_start") &&
               Load(L, D.IterInit, "dbus_message_iter_init") &&
               Load(L, D.IterInitAppend, "dbus_message_iter_init_append") &&
               Load(L, D.ArgType, "dbus_message_iter_get_arg_type") &&
               Load(L, D.GetBasic, "dbus_message_iter_get_basic") &&
               Load(L, D.Next, "dbus_message_iter_next") && Load(L, D.Recurse, "dbus_message_iter_recurse") &&
               Load(L, D.AppendBasic, "dbus_message_iter_append_basic") &&
               Load(L, D.OpenContainer, "dbus_message_iter_open_container") &&
               Load(L, D.CloseContainer, "dbus_message_iter_close_container") &&
               Load(L, D.ErrorInit, "dbus_error_init") && Load(L, D.ErrorFree, "dbus_error_free");
    }();
    // One missing symbol stops the && chain and gives null, so callers never get a partly filled
    // table.
    return Usable ? &D : nullptr;
}

// Opening only makes the connection; Register then introduces it to the bus, which gives it its
// unique name. The caller owns the result and ends it with Disconnect.
DBusConnection* Connect(const TDBus& D, const char* Address) {
    TDBusError E;
    D.ErrorInit(&E);
    DBusConnection* C = D.OpenPrivate(Address, &E);
    if (C) {
        D.SetExitOnDisconnect(C, false); // a bus that goes away is no reason for the launcher to end
        if (!D.Register(C, &E)) {
            // A private connection must be closed before its last reference is dropped.
            D.CloseConnection(C);
            D.UnrefConnection(C);
            C = nullptr;
        }
    }
    D.ErrorFree(&E);
    return C;
}

void Disconnect(const TDBus& D, DBusConnection* C) {
    D.CloseConnection(C);
    D.UnrefConnection(C);
}

// Consumes M whatever the outcome, so the caller must not unref it; a reply is the caller's to
// unref. Null stands for a timeout, a lost connection or an error reply alike.
DBusMessage* Call(const TDBus& D, DBusConnection* C, DBusMessage* M) {
    if (!M) return nullptr;
    // Keeps the bus from launching a service just to answer this call.
    D.SetAutoStart(M, false);
    TDBusError E;
    D.ErrorInit(&E);
    DBusMessage* Reply = D.Call(C, M, CallTimeout, &E);
    D.ErrorFree(&E);
    D.Unref(M);
    return Reply;
}
} // namespace dbus
