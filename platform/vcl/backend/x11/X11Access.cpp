#include "X11Access.h"

#include "X11Backend.h"
#include "X11DBus.h"

#include "X11Headers.h"
#include "win32/posix/Cp1250.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace dbus;

namespace {
// How long a bus may take over one question before screen readers are given up for the run. Nothing waits
// for it meanwhile; a bus that answers later finds the launcher gone from it.
constexpr std::int64_t AnswerBound = 5000;

std::int64_t Now() {
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return static_cast<std::int64_t>(T.tv_sec) * 1000 + T.tv_nsec / 1000000;
}

// A question to the session bus; it starts no service: asking whether a bus is there must not start it.
DBusMessage* SessionQuestion(const TDBus& D, const char* Interface, const char* Member) {
    DBusMessage* M = D.NewCall("org.a11y.Bus", "/org/a11y/bus", Interface, Member);
    if (M) D.SetAutoStart(M, false);
    return M;
}

// One of at-spi2-core's switches: org.a11y.Status.IsEnabled or ScreenReaderEnabled.
DBusMessage* SwitchQuestion(const TDBus& D, const char* Name) {
    DBusMessage* M = SessionQuestion(D, "org.freedesktop.DBus.Properties", "Get");
    if (M) TWriter(D, M).String("org.a11y.Status").String(Name);
    return M;
}

const char* const RootPath = "/org/a11y/atspi/accessible/root";
const char* const ObjectPrefix = "/org/a11y/atspi/accessible/";
const char* const NullPath = "/org/a11y/atspi/null";
const char* const CachePath = "/org/a11y/atspi/cache";
const char* const IfAccessible = "org.a11y.atspi.Accessible";
const char* const IfApplication = "org.a11y.atspi.Application";
const char* const IfComponent = "org.a11y.atspi.Component";
const char* const IfAction = "org.a11y.atspi.Action";
const char* const IfCache = "org.a11y.atspi.Cache";
const char* const IfValue = "org.a11y.atspi.Value";
const char* const IfProperties = "org.freedesktop.DBus.Properties";
const char* const IfIntrospectable = "org.freedesktop.DBus.Introspectable";

// AT-SPI's numbers for states and layers.
constexpr int StateActive = 1, StateEnabled = 8, StateFocusable = 11, StateFocused = 12, StateModal = 16,
              StateSensitive = 24, StateShowing = 25, StateVisible = 30;
constexpr std::uint32_t LayerWidget = 3, LayerWindow = 7;
constexpr std::uint32_t CoordScreen = 0, CoordWindow = 1;

bool Is(const char* A, const char* B) {
    return std::strcmp(A, B) == 0;
}

// AT-SPI's number and name of a role.
struct TRole {
    std::uint32_t Number;
    const char* Name;
};
TRole AtspiRole(TAccessibleNodeRole Role) {
    switch (Role) {
    case TAccessibleNodeRole::Application:
        return {75, "application"};
    case TAccessibleNodeRole::Frame:
        return {23, "frame"};
    case TAccessibleNodeRole::Window:
        return {69, "window"};
    case TAccessibleNodeRole::Alert:
        return {2, "alert"};
    case TAccessibleNodeRole::PushButton:
        return {43, "push button"};
    case TAccessibleNodeRole::Label:
        return {29, "label"};
    case TAccessibleNodeRole::ProgressBar:
        return {42, "progress bar"};
    default:
        return {0, "unknown"};
    }
}
} // namespace

// A property's value: a string, a number or a reference.
struct TX11Access::TValue {
    char Type = 0; // 's', 'i', 'd', '(' for a reference
    std::string S, Path;
    std::int32_t I = 0;
    double D = 0;
};

TX11Access::TX11Access(const TAccessibleTree& Tree, std::function<void(const TBackendEvent&)> Queue,
                       std::function<std::string()> RootBusAddress,
                       std::function<TPoint(TNativeWindow)> Origin)
    : FTree(Tree), FQueue(std::move(Queue)), FRootBusAddress(std::move(RootBusAddress)),
      FOrigin(std::move(Origin)) {}

TX11Access::~TX11Access() {
    Close();
}

void TX11Access::Close() {
    FBus.reset();
    FStep = TStep::Idle;
    FAsked = 0;
    FDeadline = -1;
    FKeysAsked.clear(); // keys still waiting are acted on
    FKeyVerdicts.clear();
    FKeysDropped.clear();
}

void TX11Access::GiveUp(const std::string& Why) {
    std::fprintf(stderr, "Screen readers are not served: %s.\n", Why.c_str());
    Close();
}

int TX11Access::Fd() const {
    return FBus ? FBus->Fd() : -1;
}

short TX11Access::Events() const {
    return FBus ? FBus->Events() : 0;
}

std::int64_t TX11Access::Deadline() const {
    if (FKeysAsked.empty()) return FDeadline;
    std::int64_t Oldest = FKeysAsked.begin()->second;
    for (const auto& [Serial, Asked] : FKeysAsked)
        Oldest = std::min(Oldest, Asked);
    return FDeadline < 0 ? Oldest + AnswerBound : std::min(FDeadline, Oldest + AnswerBound);
}

// Only a session whose switch is on is joined: a desktop without screen reader never sees the launcher on the
// accessibility bus. Without a session bus nothing is loaded at all.
void TX11Access::Start() {
    if (FStarted) return;
    FStarted = true;
    const char* SessionAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!SessionAddress || !*SessionAddress) return;
    if (!IsUnixAddress(SessionAddress)) return GiveUp("the session bus's address is not a unix: socket");
    const TDBus* D = Api();
    if (!D) return;
    FBus = std::make_unique<TBus>(*D);
    if (!FBus->Open(SessionAddress)) return Close();
    FStep = TStep::SessionHello; // Hello is asked once connected
    FDeadline = Now() + AnswerBound;
}

void TX11Access::Ask(TStep Next, DBusMessage* M) {
    FAsked = M ? FBus->Send(M) : 0;
    if (M) Api()->Unref(M);
    if (!FAsked) return Close();
    FStep = Next;
    FDeadline = Now() + AnswerBound;
}

// The reply to the question the step waits on: the next question, or the end of the way.
void TX11Access::Step(DBusMessage* Reply) {
    const TDBus& D = *Api();
    const bool Answered = D.Type(Reply) == MethodReturn;
    switch (FStep) {
    case TStep::SessionHello:
        if (!Answered) return Close();
        return Ask(TStep::IsEnabled, SwitchQuestion(D, "IsEnabled"));
    case TStep::IsEnabled:
    case TStep::ScreenReaderEnabled:
        if (Answered && TReader(D, Reply).VariantBool())
            return Ask(TStep::GetAddress, SessionQuestion(D, "org.a11y.Bus", "GetAddress"));
        if (FStep == TStep::IsEnabled)
            return Ask(TStep::ScreenReaderEnabled, SwitchQuestion(D, "ScreenReaderEnabled"));
        return Close(); // switched off
    case TStep::GetAddress:
        return Join(Answered ? TReader(D, Reply).String() : std::string());
    case TStep::BusHello: {
        if (!Answered) return Close();
        FUnique = TReader(D, Reply).String();
        // The registry answers with the desktop, our root's parent.
        DBusMessage* M = D.NewCall("org.a11y.atspi.Registry", RootPath, "org.a11y.atspi.Socket", "Embed");
        if (M) TWriter(D, M).Ref(FUnique, RootPath);
        return Ask(TStep::Embed, M);
    }
    case TStep::Embed:
        if (!Answered) return Close();
        TReader(D, Reply).Ref(FParentName, FParentPath);
        FStep = TStep::Joined; // readers know the application now
        FAsked = 0;
        FDeadline = -1;
        return;
    default:
        return;
    }
}

// The session bus has done its part. The accessibility bus is the one it names, else the one the X root
// window names: either way only a unix: socket, since anyone who may set a root property could name another.
void TX11Access::Join(std::string Address) {
    Close();
    if (Address.empty()) Address = FRootBusAddress();
    if (Address.empty()) return;
    if (!IsUnixAddress(Address)) return GiveUp("the accessibility bus's address is not a unix: socket");
    FBus = std::make_unique<TBus>(*Api());
    if (!FBus->Open(Address)) return Close();
    FStep = TStep::BusHello;
    FDeadline = Now() + AnswerBound;
}

void TX11Access::Serve() {
    if (!FBus) return;
    const TDBus& D = *Api();
    FBus->Pump();
    if (!FAsked && (FStep == TStep::SessionHello || FStep == TStep::BusHello)) FAsked = FBus->HelloSerial();
    while (FBus && FBus->Connection()) {
        DBusMessage* M = D.Pop(FBus->Connection());
        if (!M) break;
        const int Type = D.Type(M);
        const bool IsReply = Type == MethodReturn || Type == ErrorReply;
        auto Key = IsReply ? FKeysAsked.find(D.ReplySerial(M)) : FKeysAsked.end();
        if (IsReply && FAsked && D.ReplySerial(M) == FAsked) {
            Step(M); // may leave the session bus for the accessibility bus
        } else if (Key != FKeysAsked.end()) {
            // An error (no registry, no listener) leaves the key to the launcher.
            if (!FKeysDropped.erase(Key->first))
                FKeyVerdicts[Key->first] = Type == MethodReturn && TReader(D, M).Boolean();
            FKeysAsked.erase(Key);
        } else if (OnAccessibilityBus())
            Handle(M);
        D.Unref(M);
    }
    if (!FBus) return;
    if (!FBus->Connected()) return Close();
    const std::int64_t T = Now();
    if (FDeadline >= 0 && T >= FDeadline)
        return GiveUp(std::string(FStep < TStep::BusHello ? "the session" : "the accessibility") +
                      " bus did not answer within " + std::to_string(AnswerBound / 1000) + " seconds");
    for (const auto& [Serial, Asked] : FKeysAsked)
        if (T >= Asked + AnswerBound)
            return GiveUp("the accessibility bus did not answer about a key within " +
                          std::to_string(AnswerBound / 1000) + " seconds");
    FollowActive();
}

void TX11Access::Handle(DBusMessage* M) {
    const TDBus& D = *Api();
    if (D.Type(M) != MethodCall) return;
    const char* Path = D.Path(M);
    const TAccessibleNode N = Parse(Path);
    DBusMessage* Reply = nullptr;
    if (Path && Is(Path, CachePath))
        Reply = AnswerCache(M);
    else if (N.Kind == TAccessibleNode::NoneNode)
        Reply = D.NewError(M, "org.freedesktop.DBus.Error.UnknownObject", "No such object");
    else
        Reply = Answer(M, N);
    if (!Reply) Reply = D.NewError(M, "org.freedesktop.DBus.Error.UnknownMethod", "No such method");
    if (Reply && !D.NoReply(M)) FBus->Send(Reply);
    if (Reply) D.Unref(Reply);
}

namespace {
void AppendValue(const TDBus& D, TWriter& W, const TX11Access::TValue& V) {
    const char* const Signature = V.Type == 's' ? "s" : V.Type == 'i' ? "i" : V.Type == 'd' ? "d" : "(so)";
    TWriter Variant(D, W, TypeVariant, Signature);
    if (V.Type == 's')
        Variant.String(V.S);
    else if (V.Type == 'i')
        Variant.Int(V.I);
    else if (V.Type == 'd')
        Variant.Double(V.D);
    else
        Variant.Ref(V.S, V.Path);
}
} // namespace

// The reply to a method call on an object of ours, or null for a method it does not have.
DBusMessage* TX11Access::Answer(DBusMessage* M, const TAccessibleNode& N) {
    const TDBus& D = *Api();
    const char* const Interface = D.Interface(M) ? D.Interface(M) : "";
    const char* const Member = D.Member(M) ? D.Member(M) : "";
    if (Is(Interface, IfProperties)) return AnswerProperties(M, Member, N);
    if (Is(Interface, IfIntrospectable) && Is(Member, "Introspect")) {
        std::string Xml = "<node>";
        for (const char* const* I = Interfaces(N); *I; ++I)
            Xml += std::string("<interface name=\"") + *I + "\"/>";
        Xml += "</node>";
        DBusMessage* R = D.NewReturn(M);
        TWriter(D, R).String(Xml);
        return R;
    }
    bool Has = false;
    for (const char* const* I = Interfaces(N); *I; ++I)
        Has = Has || Is(*I, Interface);
    if (!Has) return nullptr;
    if (Is(Interface, IfAccessible)) return AnswerAccessible(M, Member, N);
    if (Is(Interface, IfApplication)) return AnswerApplication(M, Member);
    if (Is(Interface, IfComponent)) return AnswerComponent(M, Member, N);
    if (Is(Interface, IfAction)) return AnswerAction(M, Member, N);
    return nullptr;
}

DBusMessage* TX11Access::AnswerProperties(DBusMessage* M, const char* Member, const TAccessibleNode& N) {
    const TDBus& D = *Api();
    TReader In(D, M);
    const std::string Of = In.String();
    if (Is(Member, "Get")) {
        TValue V;
        if (!Property(N, Of.c_str(), In.String().c_str(), V)) return nullptr;
        DBusMessage* R = D.NewReturn(M);
        TWriter W(D, R);
        AppendValue(D, W, V);
        return R;
    }
    if (Is(Member, "GetAll")) {
        static const char* const Accessible[] = {"Name",   "Description",  "Parent", "ChildCount",
                                                 "Locale", "AccessibleId", nullptr};
        static const char* const Application[] = {"ToolkitName", "Version", "AtspiVersion", "Id", nullptr};
        static const char* const Action[] = {"NActions", nullptr};
        static const char* const Value[] = {"MinimumValue", "MaximumValue", "MinimumIncrement",
                                            "CurrentValue", "Text",         nullptr};
        static const char* const None[] = {nullptr};
        const char* const* Names = Of == IfAccessible    ? Accessible
                                   : Of == IfApplication ? Application
                                   : Of == IfAction      ? Action
                                   : Of == IfValue       ? Value
                                                         : None;
        DBusMessage* R = D.NewReturn(M);
        TWriter W(D, R);
        TWriter Dict(D, W, TypeArray, "{sv}");
        for (const char* const* Name = Names; *Name; ++Name) {
            TValue V;
            if (!Property(N, Of.c_str(), *Name, V)) continue;
            TWriter Entry(D, Dict, TypeDictEntry, nullptr);
            Entry.String(*Name);
            AppendValue(D, Entry, V);
        }
        return R;
    }
    if (Is(Member, "Set")) {
        // The registry numbers the applications it embeds; the number is kept and told back.
        if (Of == IfApplication && N.Kind == TAccessibleNode::RootNode && In.String() == "Id")
            FId = In.VariantInt();
        return D.NewReturn(M);
    }
    return nullptr;
}

DBusMessage* TX11Access::AnswerAccessible(DBusMessage* M, const char* Member, const TAccessibleNode& N) {
    const TDBus& D = *Api();
    TReader In(D, M);
    DBusMessage* R = D.NewReturn(M);
    TWriter W(D, R);
    const std::vector<TAccessibleNode> Kids = FTree.Children(N);
    if (Is(Member, "GetChildAtIndex")) {
        const std::int32_t I = In.Int();
        if (I >= 0 && I < static_cast<std::int32_t>(Kids.size()))
            W.Ref(FUnique, PathOf(Kids[static_cast<size_t>(I)]));
        else
            W.Ref(FUnique, NullPath);
    } else if (Is(Member, "GetChildren")) {
        TWriter A(D, W, TypeArray, "(so)");
        for (const TAccessibleNode& K : Kids)
            A.Ref(FUnique, PathOf(K));
    } else if (Is(Member, "GetIndexInParent")) {
        W.Int(FTree.IndexInParent(N));
    } else if (Is(Member, "GetRelationSet")) {
        TWriter A(D, W, TypeArray, "(ua(so))");
    } else if (Is(Member, "GetRole")) {
        W.UInt(AtspiRole(FTree.Role(N)).Number);
    } else if (Is(Member, "GetRoleName") || Is(Member, "GetLocalizedRoleName")) {
        W.String(AtspiRole(FTree.Role(N)).Name);
    } else if (Is(Member, "GetState")) {
        std::uint32_t Bits[2] = {0, 0};
        auto Set = [&](int State) { Bits[State / 32] |= 1u << (State % 32); };
        if (N.Kind != TAccessibleNode::RootNode) {
            const TAccessibleStates S = FTree.States(N);
            for (int State : {StateEnabled, StateSensitive, StateShowing, StateVisible})
                Set(State);
            if (S.Active) Set(StateActive);
            if (S.Modal) Set(StateModal);
            if (S.Focusable) Set(StateFocusable);
            if (S.Focused) Set(StateFocused);
        }
        TWriter A(D, W, TypeArray, "u");
        A.UInt(Bits[0]).UInt(Bits[1]);
    } else if (Is(Member, "GetAttributes")) {
        TWriter A(D, W, TypeArray, "{ss}");
    } else if (Is(Member, "GetApplication")) {
        W.Ref(FUnique, RootPath);
    } else if (Is(Member, "GetInterfaces")) {
        TWriter A(D, W, TypeArray, "s");
        for (const char* const* I = Interfaces(N); *I; ++I)
            A.String(*I);
    } else {
        D.Unref(R);
        return nullptr;
    }
    return R;
}

// Nothing cached ahead: readers ask each object what they need.
DBusMessage* TX11Access::AnswerCache(DBusMessage* M) {
    const TDBus& D = *Api();
    if (!D.Member(M) || !Is(D.Member(M), "GetItems") || !D.Interface(M) || !Is(D.Interface(M), IfCache))
        return nullptr;
    DBusMessage* R = D.NewReturn(M);
    TWriter W(D, R);
    TWriter(D, W, TypeArray, "((so)(so)(so)iiassusau)");
    return R;
}

DBusMessage* TX11Access::AnswerApplication(DBusMessage* M, const char* Member) {
    const TDBus& D = *Api();
    if (!Is(Member, "GetLocale") && !Is(Member, "GetApplicationBusAddress")) return nullptr;
    DBusMessage* R = D.NewReturn(M);
    TWriter(D, R).String(""); // no bus of our own: readers use the accessibility bus
    return R;
}

DBusMessage* TX11Access::AnswerComponent(DBusMessage* M, const char* Member, const TAccessibleNode& N) {
    const TDBus& D = *Api();
    TReader In(D, M);
    // Screen coordinates, or the window's; a window's own extents relative to its parent (the desktop) are
    // its screen extents.
    auto Extents = [&](const TAccessibleNode& Of, std::uint32_t Coords) {
        TRect R = FTree.Extents(Of, false);
        if (Coords == CoordScreen || (Of.Kind == TAccessibleNode::WindowNode && Coords != CoordWindow)) {
            const TPoint At = FOrigin(Of.Window); // where the window manager put it, not where it was asked
            R = Bounds(R.Left + At.X, R.Top + At.Y, R.Width(), R.Height());
        }
        return R;
    };
    DBusMessage* R = D.NewReturn(M);
    TWriter W(D, R);
    if (Is(Member, "GetExtents")) {
        const TRect E = Extents(N, static_cast<std::uint32_t>(In.Int()));
        TWriter S(D, W, TypeStruct, nullptr);
        S.Int(E.Left).Int(E.Top).Int(E.Width()).Int(E.Height());
    } else if (Is(Member, "GetPosition")) {
        const TRect E = Extents(N, static_cast<std::uint32_t>(In.Int()));
        W.Int(E.Left).Int(E.Top);
    } else if (Is(Member, "GetSize")) {
        const TRect E = Extents(N, CoordWindow);
        W.Int(E.Width()).Int(E.Height());
    } else if (Is(Member, "Contains") || Is(Member, "GetAccessibleAtPoint")) {
        const std::int32_t X = In.Int(), Y = In.Int();
        const std::uint32_t Coords = static_cast<std::uint32_t>(In.Int());
        if (Is(Member, "Contains")) {
            W.Boolean(Extents(N, Coords).Contains({X, Y}));
        } else {
            std::string At = NullPath;
            for (const TAccessibleNode& K : FTree.Children(N))
                if (Extents(K, Coords).Contains({X, Y})) At = PathOf(K);
            W.Ref(FUnique, At);
        }
    } else if (Is(Member, "GetLayer")) {
        W.UInt(N.Kind == TAccessibleNode::WindowNode ? LayerWindow : LayerWidget);
    } else if (Is(Member, "GetMDIZOrder")) {
        W.Int16(0);
    } else if (Is(Member, "GrabFocus")) {
        W.Boolean(false);
    } else if (Is(Member, "GetAlpha")) {
        W.Double(1.0);
    } else {
        D.Unref(R);
        return nullptr;
    }
    return R;
}

// One action, "click": what a press does, done by the toolkit from its own loop.
DBusMessage* TX11Access::AnswerAction(DBusMessage* M, const char* Member, const TAccessibleNode& N) {
    const TDBus& D = *Api();
    const bool Valid = Is(Member, "GetActions") || TReader(D, M).Int() == 0;
    DBusMessage* R = D.NewReturn(M);
    TWriter W(D, R);
    if (Is(Member, "GetName") || Is(Member, "GetLocalizedName")) {
        W.String(Valid ? "click" : "");
    } else if (Is(Member, "GetDescription") || Is(Member, "GetKeyBinding")) {
        W.String("");
    } else if (Is(Member, "GetActions")) {
        TWriter A(D, W, TypeArray, "(sss)");
        TWriter S(D, A, TypeStruct, nullptr);
        S.String("click").String("").String("");
    } else if (Is(Member, "DoAction")) {
        const std::optional<TBackendEvent> Press = Valid ? FTree.Press(N) : std::nullopt;
        if (Press) FQueue(*Press);
        W.Boolean(Press.has_value());
    } else {
        D.Unref(R);
        return nullptr;
    }
    return R;
}

bool TX11Access::Property(const TAccessibleNode& N, const char* Interface, const char* Name, TValue& V) {
    if (Is(Interface, IfAccessible)) {
        if (Is(Name, "Name")) {
            V = {'s', Cp1250::ToUtf8(FTree.Name(N)), "", 0, 0};
        } else if (Is(Name, "Description") || Is(Name, "Locale") || Is(Name, "AccessibleId")) {
            V = {'s', "", "", 0, 0};
        } else if (Is(Name, "Parent")) {
            if (N.Kind == TAccessibleNode::RootNode)
                V = {'(', FParentName, FParentPath, 0, 0};
            else
                V = {'(', FUnique, PathOf(FTree.Parent(N)), 0, 0};
        } else if (Is(Name, "ChildCount")) {
            V = {'i', "", "", static_cast<std::int32_t>(FTree.Children(N).size()), 0};
        } else {
            return false;
        }
        return true;
    }
    if (Is(Interface, IfApplication) && N.Kind == TAccessibleNode::RootNode) {
        if (Is(Name, "ToolkitName"))
            V = {'s', "Setup", "", 0, 0};
        else if (Is(Name, "Version"))
            V = {'s', "1.0", "", 0, 0};
        else if (Is(Name, "AtspiVersion"))
            V = {'s', "2.1", "", 0, 0};
        else if (Is(Name, "Id"))
            V = {'i', "", "", FId, 0};
        else
            return false;
        return true;
    }
    if (Is(Interface, IfAction) && FTree.Role(N) == TAccessibleNodeRole::PushButton && Is(Name, "NActions")) {
        V = {'i', "", "", 1, 0};
        return true;
    }
    const TAccessibleItem* Item = FTree.Item(N);
    if (Is(Interface, IfValue) && Item && Item->Role == TAccessibleRole::ProgressBar) {
        if (Is(Name, "MinimumValue"))
            V = {'d', "", "", 0, static_cast<double>(Item->Min)};
        else if (Is(Name, "MaximumValue"))
            V = {'d', "", "", 0, static_cast<double>(Item->Max)};
        else if (Is(Name, "CurrentValue"))
            V = {'d', "", "", 0, static_cast<double>(Item->Position)};
        else if (Is(Name, "MinimumIncrement"))
            V = {'d', "", "", 0, 1.0};
        else if (Is(Name, "Text"))
            V = {'s', "", "", 0, 0};
        else
            return false;
        return true;
    }
    return false;
}

// The key as at-spi2-core's registry reads a DeviceEvent: press or release, key symbol, key code, modifiers,
// time, its text or its key name, and whether that is text. The code and the modifiers go as 16-bit numbers
// (uinnisb): the registry refuses the 32-bit ones its own interface description names.
std::uint32_t TX11Access::AskKey(bool Press, unsigned long KeySym, unsigned KeyCode, unsigned State,
                                 std::uint32_t Time, const std::string& Text, bool IsText) {
    if (FStep != TStep::Joined) return 0;
    const TDBus& D = *Api();
    DBusMessage* M = D.NewCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry/deviceeventcontroller",
                               "org.a11y.atspi.DeviceEventController", "NotifyListenersSync");
    if (!M) return 0;
    {
        TWriter Args(D, M);
        TWriter Event(D, Args, TypeStruct, nullptr);
        Event.UInt(Press ? 0 : 1)
            .Int(static_cast<std::int32_t>(KeySym))
            .Int16(static_cast<std::int16_t>(KeyCode))
            .Int16(static_cast<std::int16_t>(State))
            .Int(static_cast<std::int32_t>(Time))
            .String(Text)
            .Boolean(IsText);
    }
    const std::uint32_t Serial = FBus->Send(M);
    D.Unref(M);
    if (!Serial || !Press) return 0;
    FKeysAsked[Serial] = Now();
    return Serial;
}

int TX11Access::KeyVerdict(std::uint32_t Question) {
    auto Answered = FKeyVerdicts.find(Question);
    if (Answered != FKeyVerdicts.end()) {
        const bool Consumed = Answered->second;
        FKeyVerdicts.erase(Answered);
        return Consumed ? 1 : 0;
    }
    return FKeysAsked.count(Question) ? -1 : 0;
}

void TX11Access::DropKey(std::uint32_t Question) {
    FKeyVerdicts.erase(Question);
    if (FKeysAsked.count(Question)) FKeysDropped.insert(Question);
}

// What the toolkit's new items change for readers: a window not shown yet is told of as it is activated.
void TX11Access::Changed(TNativeWindow W, const TAccessibleTree::TChanges& Changes) {
    if (FStep != TStep::Joined || !FTree.Exists({TAccessibleNode::WindowNode, W, -1})) return;
    for (int I : Changes.Values)
        if (const TAccessibleItem* Item = FTree.Item({TAccessibleNode::ItemNode, W, I}))
            Emit(PathOf({TAccessibleNode::ItemNode, W, I}), "org.a11y.atspi.Event.Object", "PropertyChange",
                 "accessible-value", 0, static_cast<double>(Item->Position));
    if (Changes.FocusEntered < 0) return;
    if (Changes.FocusLeft >= 0) EmitFocus(W, Changes.FocusLeft, false);
    EmitFocus(W, Changes.FocusEntered, true);
}

// object:state-changed:focused, as screen readers listen for it.
void TX11Access::EmitFocus(TNativeWindow W, int Index, bool Focused) {
    Emit(PathOf({TAccessibleNode::ItemNode, W, Index}), "org.a11y.atspi.Event.Object", "StateChanged",
         "focused", Focused ? 1 : 0);
}

// An event as readers listen for it: its kind, a detail, a number and, for a new value, that value.
void TX11Access::Emit(const std::string& Path, const char* Interface, const char* Member, const char* Detail,
                      std::int32_t Detail1, std::optional<double> Value) {
    const TDBus& D = *Api();
    DBusMessage* M = D.NewSignal(Path.c_str(), Interface, Member);
    if (!M) return;
    {
        TWriter Args(D, M);
        Args.String(Detail).Int(Detail1).Int(0);
        {
            TWriter V(D, Args, TypeVariant, Value ? "d" : "i");
            if (Value)
                V.Double(*Value);
            else
                V.Int(0);
        }
        TWriter Properties(D, Args, TypeArray, "{sv}");
    }
    FBus->Send(M);
    D.Unref(M);
}

// The window the user works in, as readers follow it: window:activate and window:deactivate when it changes
// (a message box opens, the copy shows its progress, the user comes back to the launcher), and the focused
// item of the window activated, so that a reader says where the keyboard is. Windows that appear and go
// are told as window:create and window:destroy.
void TX11Access::FollowActive() {
    if (FStep != TStep::Joined) return;
    const char* const IfWindow = "org.a11y.atspi.Event.Window";
    auto Shown = [&](TNativeWindow W) { return FTree.Exists({TAccessibleNode::WindowNode, W, -1}); };
    for (auto It = FAnnouncedShown.begin(); It != FAnnouncedShown.end();) {
        if (Shown(*It)) {
            ++It;
            continue;
        }
        Emit(PathOf({TAccessibleNode::WindowNode, *It, -1}), IfWindow, "Destroy", "", 0);
        It = FAnnouncedShown.erase(It);
    }
    for (TNativeWindow W : FTree.Windows())
        if (FAnnouncedShown.insert(W).second)
            Emit(PathOf({TAccessibleNode::WindowNode, W, -1}), IfWindow, "Create", "", 0);
    const TNativeWindow Active = FTree.ReadersActive();
    if (Active == FAnnouncedActive) return;
    if (FAnnouncedActive && Shown(FAnnouncedActive))
        Emit(PathOf({TAccessibleNode::WindowNode, FAnnouncedActive, -1}), IfWindow, "Deactivate", "", 0);
    FAnnouncedActive = Active;
    if (!Active || !Shown(Active)) return;
    Emit(PathOf({TAccessibleNode::WindowNode, Active, -1}), IfWindow, "Activate", "", 0);
    if (const int Focused = FTree.Focused(Active); Focused >= 0) EmitFocus(Active, Focused, true);
}

// Paths: the root, "/org/a11y/atspi/accessible/<window>" and ".../<window>_<item>".
TAccessibleNode TX11Access::Parse(const char* Path) const {
    if (!Path) return {};
    if (Is(Path, RootPath)) return {TAccessibleNode::RootNode, 0, -1};
    const size_t Prefix = std::strlen(ObjectPrefix);
    if (std::strncmp(Path, ObjectPrefix, Prefix) != 0) return {};
    char* End = nullptr;
    const unsigned long long W = std::strtoull(Path + Prefix, &End, 10);
    if (End == Path + Prefix) return {};
    TAccessibleNode N{TAccessibleNode::WindowNode, static_cast<TNativeWindow>(W), -1};
    if (*End == '_') {
        const char* IndexText = End + 1;
        const long I = std::strtol(IndexText, &End, 10);
        if (End == IndexText || I < 0 || I > 1 << 20) return {};
        N = {TAccessibleNode::ItemNode, N.Window, static_cast<int>(I)};
    }
    return *End == '\0' && FTree.Exists(N) ? N : TAccessibleNode{};
}

std::string TX11Access::PathOf(const TAccessibleNode& N) {
    switch (N.Kind) {
    case TAccessibleNode::RootNode:
        return RootPath;
    case TAccessibleNode::WindowNode:
        return ObjectPrefix + std::to_string(N.Window);
    case TAccessibleNode::ItemNode:
        return ObjectPrefix + std::to_string(N.Window) + "_" + std::to_string(N.Index);
    default:
        return NullPath;
    }
}

// Null-terminated.
const char* const* TX11Access::Interfaces(const TAccessibleNode& N) const {
    static const char* const Root[] = {IfAccessible, IfApplication, nullptr};
    static const char* const Window[] = {IfAccessible, IfComponent, nullptr};
    static const char* const Button[] = {IfAccessible, IfComponent, IfAction, nullptr};
    static const char* const Label[] = {IfAccessible, IfComponent, nullptr};
    static const char* const Bar[] = {IfAccessible, IfComponent, IfValue, nullptr};
    static const char* const None[] = {nullptr};
    switch (FTree.Role(N)) {
    case TAccessibleNodeRole::Application:
        return Root;
    case TAccessibleNodeRole::Frame:
    case TAccessibleNodeRole::Window:
    case TAccessibleNodeRole::Alert:
        return Window;
    case TAccessibleNodeRole::PushButton:
        return Button;
    case TAccessibleNodeRole::Label:
        return Label;
    case TAccessibleNodeRole::ProgressBar:
        return Bar;
    default:
        return None;
    }
}

void TX11Backend::SetAccessibleItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused) {
    TWin* Win = Find(W);
    if (!Win) return;
    Win->Focused = Focused;
    if (!FTree) {
        Win->Items = std::move(Items);
        return;
    }
    Win->Items = Items;
    FAccess->Changed(W, FTree->SetItems(W, std::move(Items), Focused));
}

// Called where the event wait would sleep: the first time after a frame is on the screen, the tree is made
// from the windows and the bus is looked for; from then on what it brought is answered. A copy calls it too,
// between its chunks (MayStart false), so that its progress window can be read.
void TX11Backend::ServeAccess(bool MayStart) {
    if (!FTree) {
        bool Presented = false, Described = false;
        for (const auto& [Id, Win] : FWindows) {
            Presented = Presented || Win.Presented;
            Described = Described || !Win.Items.empty();
        }
        if (!MayStart || !Presented || !Described) return;
        FTree = std::make_unique<TAccessibleTree>();
        if (FTitleSet) FTree->SetTitle(FTitle);
        for (const auto& [Id, Win] : FWindows) {
            FTree->WindowMade(Id, Win.Kind, Win.Caption, Win.Owner, Win.Bounds);
            FTree->WindowShown(Id, Win.Mapped);
            FTree->SetItems(Id, Win.Items, Win.Focused);
        }
        FTree->SetActive(FLastActive);
        FAccess = std::make_unique<TX11Access>(
            *FTree, [this](const TBackendEvent& E) { FQueue.push_back(E); },
            [this] { return RootProperty("AT_SPI_BUS"); },
            [this](TNativeWindow W) { return ScreenOrigin(W); });
        FAccess->Start();
    }
    FAccess->Serve();
}

std::uint32_t TX11Backend::AskKeyListeners(void* Raw, bool Press) {
    if (!FAccess || !FAccess->ListensToKeys()) return 0;
    XKeyEvent& K = static_cast<XEvent*>(Raw)->xkey;
    char Latin1[8] = {};
    KeySym Sym = 0;
    const int Length = XLookupString(&K, Latin1, sizeof Latin1, &Sym, nullptr);
    const unsigned char C = Length == 1 ? static_cast<unsigned char>(Latin1[0]) : 0;
    // A character is told as UTF-8, any other key by its name ("KP_Enter"), as readers expect.
    const bool IsText = C >= 0x20 && C != 0x7F;
    std::string Text;
    if (IsText && C < 0x80) {
        Text = static_cast<char>(C);
    } else if (IsText) {
        Text += static_cast<char>(0xC0 | (C >> 6));
        Text += static_cast<char>(0x80 | (C & 0x3F));
    } else if (const char* Name = XKeysymToString(Sym)) {
        Text = Name;
    }
    return FAccess->AskKey(Press, Sym, K.keycode, K.state, static_cast<std::uint32_t>(K.time), Text, IsText);
}

int TX11Backend::KeyVerdict(std::uint32_t Question) {
    return FAccess ? FAccess->KeyVerdict(Question) : 0;
}

void TX11Backend::DropKeyQuestion(std::uint32_t Question) {
    if (FAccess) FAccess->DropKey(Question);
}

int TX11Backend::AccessFd(short& Events, std::int64_t& Deadline) const {
    Events = FAccess ? FAccess->Events() : 0;
    Deadline = FAccess ? FAccess->Deadline() : -1;
    return FAccess ? FAccess->Fd() : -1;
}

std::string TX11Backend::RootProperty(const char* Name) {
    const Atom Property = XInternAtom(FDisplay, Name, True);
    if (Property == x11::NoneId) return {};
    Atom Type = 0;
    int Format = 0;
    unsigned long Count = 0, After = 0;
    unsigned char* Data = nullptr;
    std::string Value;
    if (XGetWindowProperty(FDisplay, FRoot, Property, 0, 1024, False, XA_STRING, &Type, &Format, &Count,
                           &After, &Data) == Success &&
        Data && Format == 8)
        Value.assign(reinterpret_cast<const char*>(Data), Count);
    if (Data) XFree(Data);
    return Value;
}
