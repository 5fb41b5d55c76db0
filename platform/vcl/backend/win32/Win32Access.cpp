// Screen readers: a window's windowless push areas as the children of its accessible object. The system's
// standard object answers for the window itself; this one adds the children (simple elements, ids 1..n), each
// a push button named by its text and placed where the toolkit paints it.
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
    const UINT N = GetSystemDirectoryW(Path, MAX_PATH - 16);
    if (N == 0 || N >= MAX_PATH - 16) return nullptr;
    lstrcpyW(Path + N, L"\\");
    lstrcpyW(Path + N + 1, Name);
    return LoadLibraryW(Path);
}

TAccessApi& Api() {
    static TAccessApi A;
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

bool IsChild(const VARIANT& V) {
    return V.vt == VT_I4 && V.lVal != CHILDID_SELF;
}

const TAccessibleState NoItems;

// A progress bar's value as Windows' own bar gives it: the percentage done, "42%".
std::string Percent(const TAccessibleItem& I) {
    const long long Range = static_cast<long long>(I.Max) - I.Min;
    long long P = Range > 0 ? (static_cast<long long>(I.Position) - I.Min) * 100 / Range : 0;
    std::string Digits;
    do {
        Digits.insert(Digits.begin(), static_cast<char>('0' + P % 10));
        P /= 10;
    } while (P > 0);
    return Digits + "%";
}
} // namespace

class TWin32Accessible final : public IAccessible {
  public:
    TWin32Accessible(HWND H, IAccessible* Std) : FWindow(H), FStd(Std) {}
    TWin32Accessible(const TWin32Accessible&) = delete;
    TWin32Accessible& operator=(const TWin32Accessible&) = delete;

    // IUnknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Out) override {
        if (!Out) return E_POINTER;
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
        *Count = static_cast<long>(Items().Items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT Child, IDispatch** Out) override {
        if (!Out) return E_POINTER;
        *Out = nullptr;
        return Item(Child) ? S_FALSE : E_INVALIDARG; // simple elements: no object of their own
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT Child, BSTR* Name) override {
        if (!IsChild(Child)) return FStd->get_accName(Child, Name);
        const TAccessibleItem* I = Item(Child);
        if (!I || !Name) return E_INVALIDARG;
        *Name = Api().SysAllocString(WideFromText(I->Name).c_str());
        return *Name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT Child, BSTR* Value) override {
        if (!IsChild(Child)) return FStd->get_accValue(Child, Value);
        const TAccessibleItem* I = Item(Child);
        if (Value) *Value = nullptr;
        if (!I || !Value || I->Role != TAccessibleRole::ProgressBar) return DISP_E_MEMBERNOTFOUND;
        *Value = Api().SysAllocString(WideFromText(Percent(*I)).c_str());
        return *Value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT Child, BSTR* Text) override {
        if (!IsChild(Child)) return FStd->get_accDescription(Child, Text);
        if (Text) *Text = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT Child, VARIANT* Role) override {
        if (!IsChild(Child)) return FStd->get_accRole(Child, Role);
        if (!Item(Child) || !Role) return E_INVALIDARG;
        Role->vt = VT_I4;
        switch (Item(Child)->Role) {
        case TAccessibleRole::Label:
            Role->lVal = ROLE_SYSTEM_STATICTEXT;
            break;
        case TAccessibleRole::ProgressBar:
            Role->lVal = ROLE_SYSTEM_PROGRESSBAR;
            break;
        default:
            Role->lVal = ROLE_SYSTEM_PUSHBUTTON;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT Child, VARIANT* State) override {
        if (!IsChild(Child)) return FStd->get_accState(Child, State);
        if (!Item(Child) || !State) return E_INVALIDARG;
        State->vt = VT_I4;
        State->lVal =
            Item(Child)->Role == TAccessibleRole::PushButton ? STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_READONLY;
        if (Child.lVal - 1 == Items().Focused && GetForegroundWindow() == FWindow)
            State->lVal |= STATE_SYSTEM_FOCUSED;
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
        const TAccessibleState& S = Items();
        if (S.Focused < 0 || S.Focused >= static_cast<int>(S.Items.size()) ||
            GetForegroundWindow() != FWindow)
            return FStd->get_accFocus(Focus);
        Focus->vt = VT_I4;
        Focus->lVal = S.Focused + 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* Selected) override {
        return FStd->get_accSelection(Selected);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT Child, BSTR* Action) override {
        if (!IsChild(Child)) return FStd->get_accDefaultAction(Child, Action);
        if (!Action) return E_POINTER;
        *Action = nullptr;
        if (!Item(Child)) return E_INVALIDARG;
        *Action = Api().SysAllocString(L"Press"); // what Windows' own push buttons say
        return *Action ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long Flags, VARIANT Child) override {
        if (!IsChild(Child)) return FStd->accSelect(Flags, Child);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* X, long* Y, long* W, long* H, VARIANT Child) override {
        if (!IsChild(Child)) return FStd->accLocation(X, Y, W, H, Child);
        const TAccessibleItem* I = Item(Child);
        if (!I || !X || !Y || !W || !H) return E_INVALIDARG;
        POINT P{I->Bounds.Left, I->Bounds.Top};
        ClientToScreen(FWindow, &P);
        *X = P.x;
        *Y = P.y;
        *W = I->Bounds.Width();
        *H = I->Bounds.Height();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long Direction, VARIANT Start, VARIANT* End) override {
        if (!End) return E_POINTER;
        const long N = static_cast<long>(Items().Items.size());
        long To = 0;
        if (!IsChild(Start)) {
            if (Direction == NAVDIR_FIRSTCHILD) To = 1;
            if (Direction == NAVDIR_LASTCHILD) To = N;
            if (To == 0) return FStd->accNavigate(Direction, Start, End);
        } else if (Item(Start)) {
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
        const TAccessibleState& S = Items();
        for (size_t I = 0; I < S.Items.size(); ++I)
            if (S.Items[I].Bounds.Contains({static_cast<int>(P.x), static_cast<int>(P.y)})) {
                At->vt = VT_I4;
                At->lVal = static_cast<long>(I + 1);
                return S_OK;
            }
        return FStd->accHitTest(X, Y, At);
    }
    // The press waits in the window's queue: what it starts (an install, a message box) must not run inside
    // the reader's call.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT Child) override {
        if (!IsChild(Child)) return FStd->accDoDefaultAction(Child);
        if (!Item(Child)) return E_INVALIDARG;
        return PostMessageW(FWindow, TWin32Backend::WmAccessiblePress, static_cast<WPARAM>(Child.lVal - 1), 0)
                   ? S_OK
                   : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  private:
    // The window's items, or none once the window (or the back end) is gone.
    const TAccessibleState& Items() const {
        const TWin32Backend::TWin* Win = TWin32Backend::FLive ? TWin32Backend::FLive->Find(FWindow) : nullptr;
        return Win ? Win->Accessible : NoItems;
    }
    const TAccessibleItem* Item(const VARIANT& Child) const {
        const TAccessibleState& S = Items();
        if (Child.vt != VT_I4 || Child.lVal < 1 || Child.lVal > static_cast<long>(S.Items.size()))
            return nullptr;
        return &S.Items[static_cast<size_t>(Child.lVal - 1)];
    }

    ULONG FRefs = 1;
    HWND FWindow;
    IAccessible* FStd;
};

void TWin32Backend::SetAccessibleItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused) {
    HWND H = reinterpret_cast<HWND>(W);
    TWin* Win = Find(H);
    if (!Win) return;
    const bool Moved = Focused >= 0 && Focused != Win->Accessible.Focused;
    Win->Accessible.Items = std::move(Items);
    Win->Accessible.Focused = Focused;
    if (Moved) NotifyWinEvent(EVENT_OBJECT_FOCUS, H, OBJID_CLIENT, Focused + 1);
}

// WM_GETOBJECT for the client area; 0 lets the system answer with its standard object.
LRESULT TWin32Backend::AccessibleObject(HWND H, WPARAM WParam, const TWin& Win) {
    if (Win.Accessible.Items.empty()) return 0;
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
