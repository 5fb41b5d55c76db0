#pragma once
// Screen readers on Linux: the back end's accessible tree as AT-SPI objects on the accessibility bus, spoken
// over D-Bus with libdbus, opened at run time by its soname. Nothing is loaded or asked until Start, which
// the back end calls once its first frame is out; nothing is kept when the session's accessibility switch is
// off. Everything runs on the program's one thread (but libdbus's connect, on one of its own: dbus::TBus) and
// nothing waits for a bus: its socket is polled beside the X connection, connecting and each question have a
// bound past which screen readers are given up for the run, and a screen reader's press comes back to the
// toolkit as a Press event.

#include "vcl/backend/AccessibleTree.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct DBusMessage;
namespace dbus {
class TBus;
}

class TX11Access {
  public:
    // Speaks Tree; a reader's press goes to Queue, RootBusAddress is the X root window's AT_SPI_BUS, and
    // Origin tells where a window really is on the screen (a window manager may have put it elsewhere).
    TX11Access(const TAccessibleTree& Tree, std::function<void(const TBackendEvent&)> Queue,
               std::function<std::string()> RootBusAddress, std::function<TPoint(TNativeWindow)> Origin);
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
    // Tells readers what the tree's new items of W changed.
    void Changed(TNativeWindow W, const TAccessibleTree::TChanges& Changes);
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

    struct TValue; // a property's value

  private:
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
    // One function for each interface; null for a method the object does not have.
    DBusMessage* Answer(DBusMessage* M, const TAccessibleNode& N);
    DBusMessage* AnswerProperties(DBusMessage* M, const char* Member, const TAccessibleNode& N);
    DBusMessage* AnswerAccessible(DBusMessage* M, const char* Member, const TAccessibleNode& N);
    DBusMessage* AnswerCache(DBusMessage* M);
    DBusMessage* AnswerApplication(DBusMessage* M, const char* Member);
    DBusMessage* AnswerComponent(DBusMessage* M, const char* Member, const TAccessibleNode& N);
    DBusMessage* AnswerAction(DBusMessage* M, const char* Member, const TAccessibleNode& N);
    bool Property(const TAccessibleNode& N, const char* Interface, const char* Name, TValue& V);
    void EmitFocus(TNativeWindow W, int Index, bool Focused);
    void Emit(const std::string& Path, const char* Interface, const char* Member, const char* Detail,
              std::int32_t Detail1, std::optional<double> Value = std::nullopt);
    void FollowActive();

    TAccessibleNode Parse(const char* Path) const;
    static std::string PathOf(const TAccessibleNode& N);
    const char* const* Interfaces(const TAccessibleNode& N) const;

    const TAccessibleTree& FTree;
    std::function<void(const TBackendEvent&)> FQueue;
    std::function<std::string()> FRootBusAddress;
    std::function<TPoint(TNativeWindow)> FOrigin;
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
