#pragma once
// Screen readers on Linux: the program's windows and their accessible items as AT-SPI objects on the
// accessibility bus, spoken over D-Bus with libdbus, opened at run time by its soname. Nothing is loaded or
// asked until Start, which the back end calls once its first frame is out; nothing is kept when the session's
// accessibility switch is off. Everything runs on the program's one thread and nothing waits for a bus: its
// socket is polled beside the X connection, each question has a bound past which screen readers are given up
// for the run, and a screen reader's press comes back to the toolkit as a Press event.

#include "vcl/backend/Backend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct DBusMessage;
class TX11Backend;
namespace dbus {
class TBus;
}

class TX11Access {
  public:
    explicit TX11Access(TX11Backend& Backend);
    ~TX11Access();
    TX11Access(const TX11Access&) = delete;
    TX11Access& operator=(const TX11Access&) = delete;

    // Asks the session bus whether the accessibility bus is switched on and, when it is, registers there; the
    // answers are taken in Serve. Once only; every later call does nothing.
    void Start();
    // The socket to wait on for the bus and what for, or -1; when the wait must end for a bound, or -1.
    int Fd() const;
    short Events() const;
    std::int64_t Deadline() const;
    // Answers what the bus has brought and takes the next step, without waiting.
    void Serve();
    // Hands a key to the readers' key listeners first, as toolkits do: the serial of the question for a
    // press, which KeyVerdict then answers, or 0 where no reader listens (the key is acted on at once). A
    // release is told too, for readers that follow their own modifier keys, and not waited for.
    bool ListensToKeys() const { return FStep == TStep::Joined; }
    std::uint32_t AskKey(bool Press, unsigned long KeySym, unsigned KeyCode, unsigned State,
                         std::uint32_t Time, const std::string& Text, bool IsText);
    // 1: a listener consumed the key, 0: act on it, -1: no answer yet.
    int KeyVerdict(std::uint32_t Question);
    // The key was acted on without its answer, which is not kept when it comes.
    void DropKey(std::uint32_t Question);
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
    // Where joining stands: each step is one question, whose reply is waited for.
    enum class TStep {
        Idle,
        SessionHello,
        IsEnabled,
        ScreenReaderEnabled,
        GetAddress,
        BusHello,
        Embed,
        Joined
    };

    void Close();
    void GiveUp(const std::string& Why); // says why on the error output
    bool OnAccessibilityBus() const { return FBus && FStep >= TStep::Embed; }
    void Ask(TStep Next, DBusMessage* M);
    void Step(DBusMessage* Reply);
    void Join(std::string Address);
    void Handle(DBusMessage* M);
    DBusMessage* Answer(DBusMessage* M, const TObject& O);
    bool Property(const TObject& O, const char* Interface, const char* Name, TValue& V);
    void EmitFocus(TNativeWindow W, int Index, bool Focused);
    void Emit(const std::string& Path, const char* Interface, const char* Member, const char* Detail,
              std::int32_t Detail1, std::optional<double> Value = std::nullopt);
    void FollowActive();
    TNativeWindow ReadersActive();
    static int Tenth(const TAccessibleItem& I);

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
    TStep FStep = TStep::Idle;
    std::unique_ptr<dbus::TBus> FBus; // the session bus while asking, then the accessibility bus
    std::uint32_t FAsked = 0;         // the serial of the question the step waits on
    std::int64_t FDeadline = -1;
    std::string FUnique;                                 // our name on the accessibility bus
    std::string FParentName = "org.a11y.atspi.Registry"; // the desktop, as the registry answers
    std::string FParentPath = "/org/a11y/atspi/accessible/root";
    std::map<std::uint32_t, std::int64_t> FKeysAsked; // unanswered key questions, by serial: when asked
    std::map<std::uint32_t, bool> FKeyVerdicts;       // answered ones, until taken
    std::set<std::uint32_t> FKeysDropped;             // asked, and no longer waited for
    TNativeWindow FAnnouncedActive = 0;               // the active window readers were told of
    std::set<TNativeWindow> FAnnouncedShown;          // the windows readers were told of as created
    std::int32_t FId = 0;
};
