#include "vcl/Application.h"

#include "vcl/Dialogs.h"
#include "vcl/Form.h"
#include "vcl/Screen.h"

#include "win32/Win32.h"

#include <cstdio>

namespace {
TApplication TheApplication;
} // namespace

TApplication* Application = &TheApplication;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize(std::unique_ptr<TBackend> B) {
    FHints.Reset(B.get());
    FBackend = std::move(B);
    FTimers.Clear();
    FModal.clear();
    FTerminated = false;
    FCaptureControl = nullptr;
    FMouseControl = nullptr;
    // System colours follow the window system's settings (the classic scheme without a back end).
    SetSystemColorSource(FBackend ? +[](int Index) { return Application->Backend().SystemColor(Index); }
                                  : nullptr);
    if (FBackend) FBackend->SetApplicationTitle(Title());
}

TBackend& TApplication::Backend() {
    if (!FBackend) throw EInvalidOperation("The application has no window system");
    return *FBackend;
}

bool TApplication::StopRequested() {
    if (!FTerminated && Backend().StopRequested()) FTerminated = true;
    return FTerminated;
}

void TApplication::SetCaptureControl(TControl* C) {
    FCaptureControl = C;
    TForm* F = C ? GetParentForm(C) : nullptr;
    if (F && F->HandleAllocated())
        Backend().SetCapture(F->Handle());
    else
        Backend().ReleaseCapture();
}

// Opening a modal window ends any capture: the window holding it passes the cancel on to the control.
void TApplication::CancelCapture() {
    if (!FCaptureControl) return;
    if (TForm* F = GetParentForm(FCaptureControl)) F->Perform(WM_CANCELMODE);
    if (FCaptureControl) SetCaptureControl(nullptr);
}

void TApplication::ControlDestroying(TControl* C) {
    if (FCaptureControl == C) SetCaptureControl(nullptr);
    if (FMouseControl == C) FMouseControl = nullptr;
    FHints.ControlDestroying(C);
}

void TApplication::FormCreated(TForm* F) {
    Screen->InsertForm(F);
}

void TApplication::FormDestroying(TForm* F) {
    Screen->RemoveForm(F);
}

TCursor TApplication::ScreenCursor() const {
    return Screen->Cursor();
}

// The other windows sleep and the screen-wide pointer is put aside until the run ends.
void TApplication::EnterModal(TForm* F, bool KeepPointer) {
    FModal.push_back({Screen->Cursor(), nullptr});
    if (!KeepPointer) Screen->SetCursor(crDefault);
    FModal.back().Disabled = std::make_unique<TDisabledWindows>(F);
}

void TApplication::LeaveModal() {
    TModalState State = std::move(FModal.back());
    FModal.pop_back();
    State.Disabled.reset(); // before the pointer comes back, as the run took them in the other order
    Screen->SetCursor(State.SavedCursor);
}

TApplication::TTimerId TApplication::SetTimer(int Milliseconds, std::function<void()> Fired) {
    return FTimers.Add(Backend().Now() + Milliseconds, std::move(Fired));
}

bool TApplication::FireTimer() {
    return FTimers.FireDue(Backend().Now());
}

bool TApplication::PaintPending() const {
    for (int I = 0; I < Screen->FormCount(); ++I)
        if (Screen->Forms(I)->PaintPending()) return true;
    return false;
}

void TApplication::PaintAll() {
    for (int I = 0; I < Screen->FormCount(); ++I)
        Screen->Forms(I)->Update();
}

// Input events first, then paints, then timers, as a Windows message queue orders them.
bool TApplication::ProcessOne() {
    try {
        if (Backend().EventPending()) {
            TBackendEvent E;
            // A pending event that turns out to be nothing the toolkit hears of must not block the turn.
            if (Backend().WaitEvent(E, Backend().Now())) DispatchOne(E);
            return true;
        }
        if (PaintPending()) {
            PaintAll();
            return true;
        }
        return FireTimer();
    } catch (const std::exception& X) {
        HandleException(X);
        return true;
    }
}

void TApplication::DispatchOne(const TBackendEvent& E) {
    switch (E.Kind) {
    case TBackendEvent::Terminate:
        Terminate();
        return;
    case TBackendEvent::Key:
    case TBackendEvent::ButtonDown:
        CancelHintForInput();
        break;
    default:
        break;
    }
    if (TForm* F = Screen->FindForm(E.Window)) F->DispatchEvent(E);
}

void TApplication::ProcessMessages() {
    while (ProcessOne()) {
    }
}

// One turn of a modal loop: an event, a paint or a timer; when there is none, the idle step, and then a wait
// that ends at the next event or the next timer's deadline.
void TApplication::HandleMessage() {
    if (ProcessOne()) return;
    try {
        Idle();
        if (PaintPending()) return;
        TBackendEvent E;
        if (Backend().WaitEvent(E, FTimers.NextDeadline())) DispatchOne(E);
    } catch (const std::exception& X) {
        HandleException(X);
    }
}

// The idle step: the control under the pointer gets enter, the one noted before gets leave. While a control
// holds the capture, only it hears of either.
void TApplication::Idle() {
    TControl* C = nullptr;
    const TNativeWindow W = Backend().WindowUnderPointer();
    TForm* F = W ? Screen->FindForm(W) : nullptr;
    // Under a modal window the others are asleep, as under a native message box, which runs no idle step.
    if (F && !F->InputEnabled()) return;
    if (F && F->Visible()) {
        C = F->ControlAtPos(Backend().PointerPosIn(W), true);
        if (!C) C = F;
    } else {
        CancelHint();
    }
    if (C == FMouseControl) return;
    TControl* Old = FMouseControl;
    TControl* Capture = FCaptureControl;
    if (Old && (!Capture || Old == Capture)) Old->Perform(CM_MOUSELEAVE);
    FMouseControl = C;
    if (C && (!Capture || C == Capture)) C->Perform(CM_MOUSEENTER);
}

// Native where the window system has one; otherwise ours. Either way the other windows take no input while
// it shows, and the window that was active before is active again afterwards.
int TApplication::MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags) {
    TBackend& B = Backend();
    CancelCapture();
    CancelHint();
    const TNativeWindow Active = B.ActiveWindow();
    struct TReactivate {
        TBackend& B;
        TNativeWindow Active;
        ~TReactivate() {
            if (Active) B.ActivateWindow(Active);
        }
    } Reactivate{B, Active}; // after the windows are enabled again
    TDisabledWindows Disabled(nullptr);
    const unsigned Icon = Flags & 0xF0;
    if (B.NativeMessageBox(Text, Caption, Icon, Active)) return IDOK;
    TMessageForm Box(Text, Caption, Icon == MB_ICONSTOP);
    Box.ShowModal();
    return IDOK;
}

AnsiString TitleFromPath(const AnsiString& Path) {
    const size_t Slash = Path.find_last_of("\\/");
    AnsiString Name = Slash == AnsiString::npos ? Path : Path.substr(Slash + 1);
    Name = Name.substr(0, Name.find('.'));
    for (size_t I = 1; I < Name.size(); ++I)
        if (Name[I] >= 'A' && Name[I] <= 'Z') Name[I] = static_cast<char>(Name[I] - 'A' + 'a');
    return Name;
}

AnsiString TApplication::Title() const {
    // The whole path, however deep the program lies: a path cut to the buffer would end inside a folder's
    // name. The answer fits when it is shorter than the buffer; it never counts the terminator.
    AnsiString Path(MAX_PATH, '\0');
    for (;;) {
        const DWORD Length = GetModuleFileNameA(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length < Path.size()) {
            Path.resize(Length);
            break;
        }
        if (Path.size() >= 32768) return ""; // longer than any path the system gives
        Path.resize(Path.size() * 2);
    }
    return SystemText(TitleFromPath(Path));
}

AnsiString ErrorDisplayText(const AnsiString& Message) {
    // Judged by the last letter shown: a system's text at the end ends in its mark.
    const size_t Last = Message.find_last_not_of(std::string{SystemTextStart, SystemTextEnd});
    if (Last != AnsiString::npos && static_cast<unsigned char>(Message[Last]) > '.') return Message + ".";
    return Message;
}

void TApplication::HandleException(const std::exception& E) {
    if (dynamic_cast<const EAbort*>(&E)) return;
    const auto* X = dynamic_cast<const Exception*>(&E);
    MessageBox(ErrorDisplayText(X ? X->Message() : AnsiString(E.what())), Title(), MB_OK | MB_ICONSTOP);
}

void ShowPlainMessage(const AnsiString& Text) {
    Application->MessageBox(Text, Application->Title(), MB_OK);
}

// The last-resort handler. When even the message box fails (no window system at all), the message goes to
// the standard error stream instead.
int RunProgram(const std::function<void()>& Body) {
    try {
        Body();
        return 0;
    } catch (const std::exception& E) {
        try {
            Application->HandleException(E);
        } catch (const std::exception&) {
            // Most often the same failure again (no window system): the one sentence says it all, without
            // the marks of the system's texts in it.
            ForEachTextPart(E.what(), [](std::string_view Part, bool) {
                std::fwrite(Part.data(), 1, Part.size(), stderr);
            });
            std::fputc('\n', stderr);
        }
        return 1;
    }
}
