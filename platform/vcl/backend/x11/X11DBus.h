#pragma once
// libdbus for the X11 back end: its ABI declared here, the library opened at run time by its soname (nothing
// is linked and no header of its own is needed), and small helpers that write and read a message's arguments.

#include <cstdint>
#include <string>
#include <vector>

struct DBusConnection;
struct DBusMessage;
struct DBusWatch;

namespace dbus {
using TBool = std::uint32_t;
// An error as the library lays it out: its name and message, then its own flags.
struct TDBusError {
    const char* Name;
    const char* Message;
    unsigned Flags;
    void* Padding;
};
// Room for the library's iterator on every ABI (72 bytes on x86_64, 56 on i386).
struct TIter {
    void* Opaque[16];
};
constexpr int TypeInvalid = 0, TypeString = 's', TypePath = 'o', TypeInt32 = 'i', TypeUInt32 = 'u',
              TypeInt16 = 'n', TypeBool = 'b', TypeDouble = 'd', TypeVariant = 'v', TypeArray = 'a',
              TypeStruct = 'r', TypeDictEntry = 'e';
constexpr int MethodCall = 1, MethodReturn = 2, ErrorReply = 3;
constexpr unsigned WatchReadable = 1, WatchWritable = 2, WatchError = 4, WatchHangup = 8;

// The library's functions we use, each once: what it returns, our name for it, its parameters, its own name.
// clang-format off
#define SETUP_DBUS_CALLS(X) \
    X(DBusConnection*, OpenPrivate, (const char*, TDBusError*), dbus_connection_open_private) \
    X(void, SetExitOnDisconnect, (DBusConnection*, TBool), dbus_connection_set_exit_on_disconnect) \
    X(TBool, SetWatchFunctions, (DBusConnection*, TBool (*)(DBusWatch*, void*), void (*)(DBusWatch*, void*), \
                                 void (*)(DBusWatch*, void*), void*, void (*)(void*)), \
      dbus_connection_set_watch_functions) \
    X(int, WatchFd, (DBusWatch*), dbus_watch_get_unix_fd) \
    X(unsigned, WatchFlags, (DBusWatch*), dbus_watch_get_flags) \
    X(TBool, WatchEnabled, (DBusWatch*), dbus_watch_get_enabled) \
    X(TBool, WatchHandle, (DBusWatch*, unsigned), dbus_watch_handle) \
    X(void, CloseConnection, (DBusConnection*), dbus_connection_close) \
    X(void, UnrefConnection, (DBusConnection*), dbus_connection_unref) \
    X(DBusMessage*, Pop, (DBusConnection*), dbus_connection_pop_message) \
    X(TBool, Send, (DBusConnection*, DBusMessage*, std::uint32_t*), dbus_connection_send) \
    X(TBool, Connected, (DBusConnection*), dbus_connection_get_is_connected) \
    X(DBusMessage*, NewCall, (const char*, const char*, const char*, const char*), \
      dbus_message_new_method_call) \
    X(DBusMessage*, NewReturn, (DBusMessage*), dbus_message_new_method_return) \
    X(DBusMessage*, NewError, (DBusMessage*, const char*, const char*), dbus_message_new_error) \
    X(DBusMessage*, NewSignal, (const char*, const char*, const char*), dbus_message_new_signal) \
    X(void, Unref, (DBusMessage*), dbus_message_unref) \
    X(int, Type, (DBusMessage*), dbus_message_get_type) \
    X(const char*, Path, (DBusMessage*), dbus_message_get_path) \
    X(const char*, Interface, (DBusMessage*), dbus_message_get_interface) \
    X(const char*, Member, (DBusMessage*), dbus_message_get_member) \
    X(std::uint32_t, ReplySerial, (DBusMessage*), dbus_message_get_reply_serial) \
    X(TBool, NoReply, (DBusMessage*), dbus_message_get_no_reply) \
    X(void, SetAutoStart, (DBusMessage*, TBool), dbus_message_set_auto_start) \
    X(TBool, IterInit, (DBusMessage*, TIter*), dbus_message_iter_init) \
    X(void, IterInitAppend, (DBusMessage*, TIter*), dbus_message_iter_init_append) \
    X(int, ArgType, (TIter*), dbus_message_iter_get_arg_type) \
    X(void, GetBasic, (TIter*, void*), dbus_message_iter_get_basic) \
    X(TBool, Next, (TIter*), dbus_message_iter_next) \
    X(void, Recurse, (TIter*, TIter*), dbus_message_iter_recurse) \
    X(TBool, AppendBasic, (TIter*, int, const void*), dbus_message_iter_append_basic) \
    X(TBool, OpenContainer, (TIter*, int, const char*, TIter*), dbus_message_iter_open_container) \
    X(TBool, CloseContainer, (TIter*, TIter*), dbus_message_iter_close_container) \
    X(void, ErrorInit, (TDBusError*), dbus_error_init) \
    X(void, ErrorFree, (TDBusError*), dbus_error_free) \
    X(TBool, ThreadsInitDefault, (), dbus_threads_init_default)
// clang-format on
#define SETUP_DBUS_POINTER(Returns, Name, Parameters, Symbol) Returns(*Name) Parameters = nullptr;

struct TDBus {
    SETUP_DBUS_CALLS(SETUP_DBUS_POINTER)
};

// The library's functions, or null where libdbus is missing. Loaded at the first call.
const TDBus* Api();

// Writes the arguments of one message.
class TWriter {
  public:
    TWriter(const TDBus& D, DBusMessage* M) : FD(D) { FD.IterInitAppend(M, &FIter); }
    TWriter(const TDBus& D, TWriter& Outer, int Type, const char* Signature) : FD(D), FOuter(&Outer) {
        FD.OpenContainer(&Outer.FIter, Type, Signature, &FIter);
    }
    ~TWriter() {
        if (FOuter) FD.CloseContainer(&FOuter->FIter, &FIter);
    }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    TWriter& String(const std::string& S) {
        const char* P = S.c_str();
        FD.AppendBasic(&FIter, TypeString, &P);
        return *this;
    }
    TWriter& Path(const std::string& S) {
        const char* P = S.c_str();
        FD.AppendBasic(&FIter, TypePath, &P);
        return *this;
    }
    TWriter& Int(std::int32_t V) { return Basic(TypeInt32, &V); }
    TWriter& UInt(std::uint32_t V) { return Basic(TypeUInt32, &V); }
    TWriter& Int16(std::int16_t V) { return Basic(TypeInt16, &V); }
    TWriter& Boolean(bool B) {
        const TBool V = B;
        return Basic(TypeBool, &V);
    }
    TWriter& Double(double V) { return Basic(TypeDouble, &V); }
    // An object's reference: its bus name and path.
    TWriter& Ref(const std::string& Name, const std::string& ObjectPath) {
        TWriter S(FD, *this, TypeStruct, nullptr);
        S.String(Name).Path(ObjectPath);
        return *this;
    }

  private:
    TWriter& Basic(int Type, const void* V) {
        FD.AppendBasic(&FIter, Type, V);
        return *this;
    }
    const TDBus& FD;
    TWriter* FOuter = nullptr;
    TIter FIter;
};

// Reads the arguments of one message in order; a missing or mistyped one reads as zero or empty.
class TReader {
  public:
    TReader(const TDBus& D, DBusMessage* M) : FD(D) { FMore = FD.IterInit(M, &FIter); }
    std::string String() {
        const char* S = nullptr;
        if (FMore && (FD.ArgType(&FIter) == TypeString || FD.ArgType(&FIter) == TypePath))
            FD.GetBasic(&FIter, &S);
        Skip();
        return S ? S : "";
    }
    std::int32_t Int() {
        std::int32_t V = 0;
        if (FMore && (FD.ArgType(&FIter) == TypeInt32 || FD.ArgType(&FIter) == TypeUInt32))
            FD.GetBasic(&FIter, &V);
        Skip();
        return V;
    }
    bool Boolean() {
        TBool V = 0;
        if (FMore && FD.ArgType(&FIter) == TypeBool) FD.GetBasic(&FIter, &V);
        Skip();
        return V != 0;
    }
    // A variant's number.
    std::int32_t VariantInt() {
        std::int32_t V = 0;
        if (FMore && FD.ArgType(&FIter) == TypeVariant) {
            TIter Inner;
            FD.Recurse(&FIter, &Inner);
            if (FD.ArgType(&Inner) == TypeInt32) FD.GetBasic(&Inner, &V);
        }
        Skip();
        return V;
    }
    // A variant's boolean.
    bool VariantBool() {
        TBool V = 0;
        if (FMore && FD.ArgType(&FIter) == TypeVariant) {
            TIter Inner;
            FD.Recurse(&FIter, &Inner);
            if (FD.ArgType(&Inner) == TypeBool) FD.GetBasic(&Inner, &V);
        }
        Skip();
        return V != 0;
    }
    // A reference (so): its name and path.
    bool Ref(std::string& Name, std::string& ObjectPath) {
        if (!FMore || FD.ArgType(&FIter) != TypeStruct) return false;
        TIter Inner;
        FD.Recurse(&FIter, &Inner);
        const char *N = nullptr, *P = nullptr;
        if (FD.ArgType(&Inner) == TypeString) FD.GetBasic(&Inner, &N);
        if (FD.Next(&Inner) && FD.ArgType(&Inner) == TypePath) FD.GetBasic(&Inner, &P);
        Skip();
        if (!N || !P) return false;
        Name = N;
        ObjectPath = P;
        return true;
    }

  private:
    void Skip() {
        if (FMore) FMore = FD.Next(&FIter);
    }
    const TDBus& FD;
    TIter FIter;
    bool FMore = false;
};

// Whether a bus address only names sockets to connect to: every one of its alternatives a unix: address with
// a path or an abstract name. Other transports can run a program (unixexec:) or wait on the network (tcp:),
// and unix:tmpdir=, dir= and runtime= are for listening only.
bool IsUnixAddress(const std::string& Address);

// A private connection of our own to a bus, which never waits: connecting, authenticating and every call go
// on while the program polls Fd() for Events() and calls Pump(). Replies are matched by their serials.
// libdbus connects a unix socket with a blocking connect(), which waits for as long as the listener's backlog
// is full (a bus that stopped taking clients), so it connects on a thread of its own; a connection that comes
// after the bus was left is closed by that thread.
class TBus {
  public:
    explicit TBus(const TDBus& D) : FD(D) {}
    ~TBus();
    TBus(const TBus&) = delete;
    TBus& operator=(const TBus&) = delete;

    // Starts connecting to a unix: address; false when that cannot begin. Hello is said once connected.
    bool Open(const std::string& Address);
    // Null until connected.
    DBusConnection* Connection() const { return FC; }
    // 0 until Hello is sent; its reply gives our name.
    std::uint32_t HelloSerial() const { return FHello; }
    int Fd() const;
    short Events() const;
    // Reads and writes what the socket is ready for, or takes the connection once made; returns at once.
    void Pump();
    // Connected, or still connecting.
    bool Connected() const { return FConnecting != nullptr || (FC && FD.Connected(FC)); }
    // Queues M (still the caller's) and writes what the socket takes now; its serial, or 0.
    std::uint32_t Send(DBusMessage* M);

    struct TConnecting; // shared with the thread that connects

  private:
    static TBool AddWatch(DBusWatch* W, void* Self);
    static void RemoveWatch(DBusWatch* W, void* Self);
    static void WatchToggled(DBusWatch*, void*) {}
    bool Begin(DBusConnection* C);

    const TDBus& FD;
    TConnecting* FConnecting = nullptr; // while connecting
    DBusConnection* FC = nullptr;
    std::vector<DBusWatch*> FWatches;
    std::uint32_t FHello = 0;
};
} // namespace dbus
