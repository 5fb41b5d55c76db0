// Screen readers: a window's items, as the back end's accessible tree describes them, as the children of its
// accessible object. The system's standard object answers for the window itself; this one adds the children
// (simple elements, ids 1..n) with the tree's roles, names, states and places.
//
// oleacc, ole32 and oleaut32 are loaded when a screen reader first asks, so a start without one loads none
// of them.

#include "Win32Backend.h"

#include "vcl/backend/LibraryLoad.h"

#include <oleacc.h>

namespace {
// clang-format off
#define SETUP_ACCESS_CALLS(X) \
    X(Ole, CoInitializeEx) X(Acc, CreateStdAccessibleObject) X(Acc, LresultFromObject) X(Aut, SysAllocString)
// clang-format on

struct TAccessApi {
    SETUP_ACCESS_CALLS(SETUP_DECLARE_CALL)
    bool Loaded = false, Usable = false;
};

// From the system's folder only: the program's own folder is a medium that anyone may have written.
HMODULE SystemLibrary(const wchar_t* Name) {
    wchar_t Path[MAX_PATH];
    // The 16 characters held back leave room for the backslash, a name of up to 15 characters and
    // the final zero. The longest path accepted has 243 characters: with "oleaut32.dll" that makes
    // 243 + 1 + 12 + 1 = 257 of the 260. A longer name needs a larger reserve, since lstrcpyW
    // checks no length.
    const UINT N = GetSystemDirectoryW(Path, MAX_PATH - 16);
    if (N == 0 || N >= MAX_PATH - 16) return nullptr;
    lstrcpyW(Path + N, L"\\");
    lstrcpyW(Path + N + 1, Name);
    return LoadLibraryW(Path);
}

TAccessApi Access; // loaded when a reader first asks

TAccessApi& Api() {
    TAccessApi& A = Access;
    if (A.Loaded) return A;
    A.Loaded = true;
    HMODULE Ole = SystemLibrary(L"ole32.dll");
    HMODULE Acc = SystemLibrary(L"oleacc.dll");
    HMODULE Aut = SystemLibrary(L"oleaut32.dll");
    A.Usable = Ole && Acc && Aut;
#define SETUP_LOAD_ACCESS_CALL(Library, Name)                                                                \
    A.Usable = A.Usable && SETUP_LOAD_CALL(GetProcAddress, Library, A.Name, Name);
    SETUP_ACCESS_CALLS(SETUP_LOAD_ACCESS_CALL)
    // The object is handed over through COM, which this thread needs then (a window thread: one apartment).
    if (A.Usable) A.CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return A;
}

// Tells a child from the window itself, not whether the child exists; Item checks the range. A
// variant that is not VT_I4 counts as the window here and goes to the standard object.
bool IsChild(const VARIANT& V) {
    return V.vt == VT_I4 && V.lVal != CHILDID_SELF;
}

// A progress bar's value as Windows' own bar gives it: the percentage done, "42%".
std::string Percent(const TAccessibleItem& I) {
    // Widened before the arithmetic, so that the multiplication by 100 does not overflow an int.
    // Position 85 between 0 and 200 gives 8500 / 200 = 42, the fraction dropped. An empty or
    // reversed range gives 0.
    const long long Range = static_cast<long long>(I.Max) - I.Min;
    long long P = Range > 0 ? (static_cast<long long>(I.Position) - I.Min) * 100 / Range : 0;
    std::string Digits;
    // Digits come lowest first and are put in front: 42 gives "2", then "42". The test at the end
    // lets 0 still yield one digit.
    do {
        Digits.insert(Digits.begin(), static_cast<char>('0' + P % 10));
        P /= 10;
    } while (P > 0);
    return Digits + "%";
}
} // namespace

class TWin32Accessible final : public IAccessible {
  public:
    // Takes over the caller's reference to Std without adding one; Release gives it back.
    TWin32Accessible(HWND H, IAccessible* Std) : FWindow(H), FStd(Std) {}
    TWin32Accessible(const TWin32Accessible&) = delete;
    TWin32Accessible& operator=(const TWin32Accessible&) = delete;

    // IUnknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Out) override {
        if (!Out) return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, so one pointer serves all
        // three.
        if (Iid == __uuidof(IUnknown) || Iid == __uuidof(IDispatch) || Iid == __uuidof(IAccessible)) {
            *Out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *Out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FRefs; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because FRefs no longer exists after the delete.
        const ULONG Left = --FRefs;
        if (Left == 0) {
            FStd->Release();
            delete this;
        }
        return Left;
    }

    // IDispatch: none; clients call the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* Count) override {
        if (Count) *Count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** Parent) override {
        return FStd->get_accParent(Parent);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* Count) override {
        if (!Count) return E_POINTER;
        *Count = ChildCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Out) override {
        if (!Out) return E_POINTER;
        *Out = nullptr;
        return Exists(Child) ? S_FALSE : E_INVALIDARG; // simple elements: no object of their own
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override {
        if (!IsChild(Child)) return FStd->get_accName(Child, Name);
        if (!Exists(Child) || !Name) return E_INVALIDARG;
        return Text(Tree()->Name(Node(Child)), Name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override {
        if (!IsChild(Child)) return FStd->get_accValue(Child, Value);
        if (Value) *Value = nullptr;
        if (!Value || !Exists(Child) || Tree()->Role(Node(Child)) != TAccessibleNodeRole::ProgressBar)
            return DISP_E_MEMBERNOTFOUND;
        return Text(Percent(*Tree()->Item(Node(Child))), Value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Text) override {
        if (!IsChild(Child)) return FStd->get_accDescription(Child, Text);
        if (Text) *Text = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override {
        if (!IsChild(Child)) return FStd->get_accRole(Child, Role);
        if (!Exists(Child) || !Role) return E_INVALIDARG;
        Role->vt = VT_I4;
        switch (Tree()->Role(Node(Child))) {
        case TAccessibleNodeRole::Label:
            Role->lVal = ROLE_SYSTEM_STATICTEXT;
            break;
        case TAccessibleNodeRole::ProgressBar:
            Role->lVal = ROLE_SYSTEM_PROGRESSBAR;
            break;
        default:
            Role->lVal = ROLE_SYSTEM_PUSHBUTTON;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override {
        if (!IsChild(Child)) return FStd->get_accState(Child, State);
        if (!Exists(Child) || !State) return E_INVALIDARG;
        const TAccessibleStates S = Tree()->States(Node(Child));
        State->vt = VT_I4;
        State->lVal = (S.Focusable ? STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_READONLY) |
                      (S.Focused ? STATE_SYSTEM_FOCUSED : 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT Child, BSTR* Help) override {
        if (!IsChild(Child)) return FStd->get_accHelp(Child, Help);
        if (Help) *Help = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* File, VARIANT Child, long* Topic) override {
        return FStd->get_accHelpTopic(File, Child, Topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT Child, BSTR* Keys) override {
        if (!IsChild(Child)) return FStd->get_accKeyboardShortcut(Child, Keys);
        if (Keys) *Keys = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* Focus) override {
        if (!Focus) return E_POINTER;
        for (long Id = 1, N = ChildCount(); Id <= N; ++Id)
            if (Tree()->States(Node(Id)).Focused) {
                Focus->vt = VT_I4;
                Focus->lVal = Id;
                return S_OK;
            }
        return FStd->get_accFocus(Focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selected) override {
        return FStd->get_accSelection(Selected);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override {
        if (!IsChild(Child)) return FStd->get_accDefaultAction(Child, Action);
        if (!Action) return E_POINTER;
        *Action = nullptr;
        if (!Exists(Child)) return E_INVALIDARG;
        if (!Tree()->Press(Node(Child))) return S_FALSE;
        *Action = Api().SysAllocString(L"Press"); // what Windows' own push buttons say
        return *Action ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override {
        if (!IsChild(Child)) return FStd->accSelect(Flags, Child);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* X, long* Y, long* W, long* H, VARIANT Child) override {
        if (!IsChild(Child)) return FStd->accLocation(X, Y, W, H, Child);
        if (!Exists(Child) || !X || !Y || !W || !H) return E_INVALIDARG;
        const TRect R = Tree()->Extents(Node(Child), false);
        POINT P{R.Left, R.Top};
        ClientToScreen(FWindow, &P);
        *X = P.x;
        *Y = P.y;
        *W = R.Width();
        *H = R.Height();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override {
        if (!End) return E_POINTER;
        const long N = ChildCount();
        long To = 0;
        if (!IsChild(Start)) {
            if (Direction == NAVDIR_FIRSTCHILD) To = 1;
            if (Direction == NAVDIR_LASTCHILD) To = N;
            if (To == 0) return FStd->accNavigate(Direction, Start, End);
        } else if (Exists(Start)) {
            if (Direction == NAVDIR_NEXT || Direction == NAVDIR_DOWN) To = Start.lVal + 1;
            if (Direction == NAVDIR_PREVIOUS || Direction == NAVDIR_UP) To = Start.lVal - 1;
        } else {
            return E_INVALIDARG;
        }
        End->vt = VT_EMPTY;
        if (To < 1 || To > N) return S_FALSE;
        End->vt = VT_I4;
        End->lVal = To;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long X, long Y, VARIANT* At) override {
        if (!At) return E_POINTER;
        POINT P{X, Y};
        ScreenToClient(FWindow, &P);
        for (long Id = 1, N = ChildCount(); Id <= N; ++Id)
            if (Tree()->Extents(Node(Id), false).Contains({static_cast<int>(P.x), static_cast<int>(P.y)})) {
                At->vt = VT_I4;
                At->lVal = Id;
                return S_OK;
            }
        return FStd->accHitTest(X, Y, At);
    }
    // The press waits in the window's queue: what it starts (an install, a message box) must not run inside
    // the reader's call.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override {
        if (!IsChild(Child)) return FStd->accDoDefaultAction(Child);
        if (!Exists(Child)) return E_INVALIDARG;
        if (!Tree()->Press(Node(Child))) return DISP_E_MEMBERNOTFOUND;
        return PostMessageW(FWindow, TWin32Backend::WmAccessiblePress, static_cast<WPARAM>(Child.lVal - 1), 0)
                   ? S_OK
                   : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  private:
    // The live back end's tree; none once the back end is gone.
    static const TAccessibleTree* Tree() {
        return TWin32Backend::FLive ? &TWin32Backend::FLive->FTree : nullptr;
    }
    TAccessibleNode Node(long Id) const {
        return {TAccessibleNode::ItemNode, reinterpret_cast<TNativeWindow>(FWindow),
                static_cast<int>(Id - 1)};
    }
    TAccessibleNode Node(const VARIANT& Child) const { return Node(Child.vt == VT_I4 ? Child.lVal : 0); }
    // Whether Child is one of the window's items; none once the window (or the back end) is gone.
    bool Exists(const VARIANT& Child) const {
        return Tree() && Child.vt == VT_I4 && Tree()->Exists(Node(Child));
    }
    long ChildCount() const {
        if (!Tree()) return 0;
        return static_cast<long>(
            Tree()
                ->Children({TAccessibleNode::WindowNode, reinterpret_cast<TNativeWindow>(FWindow), -1})
                .size());
    }
    static HRESULT Text(const std::string& S, BSTR* Out) {
        *Out = Api().SysAllocString(WideFromText(S).c_str());
        return *Out ? S_OK : E_OUTOFMEMORY;
    }

    // Starts at 1 for the creator, which must call Release once. A plain counter, so AddRef and
    // Release must not run on two threads at once.
    ULONG FRefs = 1;
    HWND FWindow;
    IAccessible* FStd;
};

// Readers hear of a move of the focus and of a bar that moved by a tenth of its way.
void TWin32Backend::SetAccessibleItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused) {
    HWND H = reinterpret_cast<HWND>(W);
    if (!Find(H)) return;
    const TAccessibleTree::TChanges Changes = FTree.SetItems(W, std::move(Items), Focused);
    for (int I : Changes.Values)
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, H, OBJID_CLIENT, I + 1);
    if (Changes.FocusEntered >= 0)
        NotifyWinEvent(EVENT_OBJECT_FOCUS, H, OBJID_CLIENT, Changes.FocusEntered + 1);
}

// WM_GETOBJECT for the client area; 0 lets the system answer with its standard object.
LRESULT TWin32Backend::AccessibleObject(HWND H, WPARAM WParam) {
    if (FTree.Children({TAccessibleNode::WindowNode, reinterpret_cast<TNativeWindow>(H), -1}).empty())
        return 0;
    TAccessApi& A = Api();
    if (!A.Usable) return 0;
    IAccessible* Std = nullptr;
    const HRESULT Made =
        A.CreateStdAccessibleObject(H, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&Std));
    if (FAILED(Made) || !Std) return 0;
    auto* Object = new TWin32Accessible(H, Std);
    const LRESULT Result = A.LresultFromObject(__uuidof(IAccessible), WParam, Object);
    Object->Release(); // the result holds its own reference
    return Result;
}

// While a package is copied the thread takes no posted messages: the user's input waits for the copy's end.
// A reader's calls to the objects come as messages posted to COM's window of this thread, and those are
// served, so that the reader hears the copy as it goes.
void TWin32Backend::ServeReaders() {
    if (!Access.Usable) return;
    static HWND Com = nullptr;
    if (!Com || !IsWindow(Com)) {
        Com = nullptr;
        for (HWND W = nullptr;
             !Com && (W = FindWindowExW(HWND_MESSAGE, W, L"OleMainThreadWndClass", nullptr));)
            if (GetWindowThreadProcessId(W, nullptr) == GetCurrentThreadId()) Com = W;
    }
    MSG M;
    while (Com && PeekMessageW(&M, Com, 0, 0, PM_REMOVE))
        DispatchMessageW(&M);
}
