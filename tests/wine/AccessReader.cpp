// Reads a launcher window as a screen reader does, from another process: AccessibleObjectFromWindow on its
// client area, then each child's role, state and name. Prints "children N", then per child a line
// "<id> <role> <focused 0/1> <name in UTF-8>", then "focus <id>" (0: none of the children).
//   wine_access_reader CAPTION                  the program's window with that text
//   wine_access_reader --focus-events CAPTION   prints "ready", then "focus event <id>" for the first focus
//                                               event of one of its children (30 s at most; 1 without one)
//   wine_access_reader --press ID CAPTION       prints "action <the child's default action>", then presses
//                                               it as a reader does (accDoDefaultAction) and prints "pressed"
//   wine_access_reader --value-events CAPTION   prints "ready", then "value event <window> <id> <value>" for
//                                               the first value event of a child of any window of the
//                                               program (30 s at most), the value read as a reader reads it
//                                               then

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string Utf8(const wchar_t* Text) {
    if (!Text) return {};
    const int N = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    std::string S(N > 0 ? N - 1 : 0, '\0');
    if (N > 1) WideCharToMultiByte(CP_UTF8, 0, Text, -1, S.data(), N, nullptr, nullptr);
    return S;
}
HWND Window = nullptr;
bool Seen = false;

void CALLBACK ValueEvent(HWINEVENTHOOK, DWORD Event, HWND W, LONG Object, LONG Child, DWORD, DWORD) {
    if (Event != EVENT_OBJECT_VALUECHANGE || Object != OBJID_CLIENT || Child <= 0 || Seen) return;
    Seen = true; // before the read, whose calls let more events in
    char Caption[64] = "";
    GetWindowTextA(W, Caption, sizeof Caption);
    IAccessible* Acc = nullptr;
    VARIANT Id;
    VariantInit(&Id);
    BSTR Value = nullptr;
    if (SUCCEEDED(AccessibleObjectFromEvent(W, Object, Child, &Acc, &Id)) && Acc) {
        Acc->get_accValue(Id, &Value);
        Acc->Release();
    }
    std::printf("value event %s %ld %s\n", Caption, static_cast<long>(Child), Utf8(Value).c_str());
    std::fflush(stdout);
    SysFreeString(Value);
}

void CALLBACK FocusEvent(HWINEVENTHOOK, DWORD Event, HWND W, LONG Object, LONG Child, DWORD, DWORD) {
    if (Event != EVENT_OBJECT_FOCUS || W != Window || Object != OBJID_CLIENT || Child <= 0) return;
    std::printf("focus event %ld\n", static_cast<long>(Child));
    std::fflush(stdout);
    Seen = true;
}

// Out of context, as a screen reader listens: the events come as messages to this thread.
int WatchEvents(DWORD Event, WINEVENTPROC Proc) {
    DWORD Process = 0;
    GetWindowThreadProcessId(Window, &Process);
    HWINEVENTHOOK Hook = SetWinEventHook(Event, Event, nullptr, Proc, Process, 0, WINEVENT_OUTOFCONTEXT);
    if (!Hook) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    const ULONGLONG End = GetTickCount64() + 30000;
    while (!Seen && GetTickCount64() < End) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG M;
        while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&M);
    }
    UnhookWinEvent(Hook);
    return Seen ? 0 : 1;
}
} // namespace

int main(int Argc, char** Argv) {
    const bool Watch = Argc == 3 && std::string(Argv[1]) == "--focus-events";
    const bool Press = Argc == 4 && std::string(Argv[1]) == "--press";
    const bool Values = Argc == 3 && std::string(Argv[1]) == "--value-events";
    if (Argc != 2 && !Watch && !Press && !Values) {
        std::fprintf(stderr,
                     "usage: wine_access_reader [--focus-events | --press ID | --value-events] CAPTION\n");
        return 2;
    }
    Window = FindWindowA("TSetupWindow", Argv[Argc - 1]);
    if (!Window) {
        std::fprintf(stderr, "no window %s\n", Argv[Argc - 1]);
        return 1;
    }
    if (Watch) return WatchEvents(EVENT_OBJECT_FOCUS, FocusEvent);
    if (Values) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const int Code = WatchEvents(EVENT_OBJECT_VALUECHANGE, ValueEvent);
        CoUninitialize();
        return Code;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* Object = nullptr;
    const HRESULT R = AccessibleObjectFromWindow(Window, static_cast<DWORD>(OBJID_CLIENT),
                                                 __uuidof(IAccessible), reinterpret_cast<void**>(&Object));
    if (FAILED(R) || !Object) {
        std::fprintf(stderr, "AccessibleObjectFromWindow failed: 0x%08lx\n", static_cast<unsigned long>(R));
        return 1;
    }
    if (Press) {
        VARIANT Child;
        VariantInit(&Child);
        Child.vt = VT_I4;
        Child.lVal = std::atol(Argv[2]);
        BSTR Action = nullptr;
        Object->get_accDefaultAction(Child, &Action);
        std::printf("action %s\n", Utf8(Action).c_str());
        SysFreeString(Action);
        const HRESULT Done = Object->accDoDefaultAction(Child);
        std::printf(SUCCEEDED(Done) ? "pressed\n" : "not pressed: 0x%08lx\n",
                    static_cast<unsigned long>(Done));
        Object->Release();
        CoUninitialize();
        return SUCCEEDED(Done) ? 0 : 1;
    }
    long Count = 0;
    Object->get_accChildCount(&Count);
    std::printf("children %ld\n", Count);
    for (long Id = 1; Id <= Count; ++Id) {
        VARIANT Child;
        VariantInit(&Child);
        Child.vt = VT_I4;
        Child.lVal = Id;
        VARIANT Role, State;
        VariantInit(&Role);
        VariantInit(&State);
        BSTR Name = nullptr;
        Object->get_accRole(Child, &Role);
        Object->get_accState(Child, &State);
        Object->get_accName(Child, &Name);
        const bool Focused = State.vt == VT_I4 && (State.lVal & STATE_SYSTEM_FOCUSED);
        std::printf("%ld %ld %d %s\n", Id, Role.vt == VT_I4 ? Role.lVal : -1L, Focused ? 1 : 0,
                    Utf8(Name).c_str());
        SysFreeString(Name);
    }
    VARIANT Focus;
    VariantInit(&Focus);
    Object->get_accFocus(&Focus);
    std::printf("focus %ld\n", Focus.vt == VT_I4 ? Focus.lVal : 0L);
    Object->Release();
    CoUninitialize();
    return 0;
}
