#pragma once
// Screen readers on Linux: the program's windows and their accessible items as AT-SPI objects on the
// accessibility bus, spoken over D-Bus with libdbus, opened at run time by its soname. Nothing is loaded or
// asked until Start, which the back end calls once its first frame is out; nothing is kept when the session's
// accessibility switch is off. Everything runs on the program's one thread: the bus's socket is waited on
// beside the X connection, and a screen reader's press comes back to the toolkit as a Press event.

#include "vcl/backend/Backend.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct DBusConnection;
struct DBusMessage;
class TX11Backend;

class TX11Access {
  public:
    explicit TX11Access(TX11Backend& Backend) : FBackend(Backend) {}
    ~TX11Access();
    TX11Access(const TX11Access&) = delete;
    TX11Access& operator=(const TX11Access&) = delete;

    // Asks the session bus whether the accessibility bus is switched on and, when it is, registers there.
    // Once only; every later call does nothing.
    void Start();
    // The socket to wait on for the bus, or -1.
    int Fd() const { return FFd; }
    // Answers what the bus has brought, without waiting.
    void Serve();
    // The items of a window and its focus, as the toolkit tells them; a move onto an item is announced.
    void SetItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused);

  private:
    enum class TKind { None, Root, Window, Item, Cache };
    struct TObject {
        TKind Kind = TKind::None;
        TNativeWindow Window = 0;
        int Index = -1;
    };
    struct TItems {
        std::vector<TAccessibleItem> Items;
        int Focused = -1;
    };
    struct TValue; // a property's value

    void Close();
    void Handle(DBusMessage* M);
    DBusMessage* Answer(DBusMessage* M, const TObject& O);
    bool Property(const TObject& O, const char* Interface, const char* Name, TValue& V);
    void EmitFocus(TNativeWindow W, int Index, bool Focused);
    void Emit(const std::string& Path, const char* Interface, const char* Member, const char* Detail,
              std::int32_t Detail1);
    void FollowActive();

    TObject Parse(const char* Path);
    std::string PathOf(const TObject& O) const;
    std::vector<TObject> Children(const TObject& O);
    TObject Parent(const TObject& O);
    const TItems* ItemsOf(TNativeWindow W);
    const TAccessibleItem* ItemOf(const TObject& O);
    bool Shown(TNativeWindow W);
    std::uint32_t Role(const TObject& O);
    std::string Name(const TObject& O);
    TRect Extents(const TObject& O, std::uint32_t CoordType);
    const char* const* Interfaces(const TObject& O);

    TX11Backend& FBackend;
    std::map<TNativeWindow, TItems> FItems;
    bool FStarted = false;
    DBusConnection* FBus = nullptr;
    int FFd = -1;
    std::string FUnique;                                 // our name on the accessibility bus
    std::string FParentName = "org.a11y.atspi.Registry"; // the desktop, as the registry answers
    std::string FParentPath = "/org/a11y/atspi/accessible/root";
    std::uint32_t FEmbedSerial = 0;
    bool FEmbedded = false;             // the registry has answered: readers know the application
    TNativeWindow FAnnouncedActive = 0; // the active window readers were told of
    std::int32_t FId = 0;
};
