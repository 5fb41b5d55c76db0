#include "vcl/Forms.h"
#include "vcl/Painter.h"

#include <algorithm>

namespace {
// Words go on a line while they fit; a word longer than the line stands alone.
std::vector<AnsiString> WrapText(const AnsiString& Text, const TFontSpec& HintFont, int MaxWidth) {
    std::vector<AnsiString> Lines;
    AnsiString Line;
    size_t I = 0;
    while (I <= Text.size()) {
        size_t J = Text.find(' ', I);
        if (J == AnsiString::npos) J = Text.size();
        const AnsiString Word = Text.substr(I, J - I);
        const AnsiString Joined = Line.empty() ? Word : Line + " " + Word;
        if (!Line.empty() && Backend().MeasureText(HintFont, Joined).cx > MaxWidth) {
            Lines.push_back(Line);
            Line = Word;
        } else {
            Line = Joined;
        }
        I = J + 1;
    }
    Lines.push_back(Line);
    return Lines;
}

// The part of a hint before "|".
AnsiString ShortHint(const AnsiString& Hint) {
    return Hint.substr(0, Hint.find('|'));
}

TControl* HintControlFor(TControl* C) {
    while (C && !C->ShowHint())
        C = C->Parent();
    return C;
}

TRect ScreenRect(TControl* C) {
    const TPoint O = C->FormOrigin();
    TForm* F = C->ParentForm();
    const int X = F ? F->Left() : 0, Y = F ? F->Top() : 0;
    return Bounds(X + (C == F ? 0 : O.X), Y + (C == F ? 0 : O.Y), C->Width(), C->Height());
}
} // namespace

// A topmost pop-up that takes no focus: the text on the tooltip colours inside a one-pixel raised edge.
class THintWindow {
  public:
    ~THintWindow() {
        if (FHandle) Backend().DestroyWindow(FHandle);
    }
    void Show(const AnsiString& Text, TPoint Pointer) {
        const TSize Screen = Backend().ScreenSize();
        const TFontSpec HintFont = Backend().StatusFont();
        const std::vector<AnsiString> Lines = WrapText(Text, HintFont, Screen.cx - 6);
        const int LineHeight = Backend().MeasureText(HintFont, " ").cy;
        int TextWidth = 0;
        for (const AnsiString& L : Lines)
            TextWidth = std::max(TextWidth, Backend().MeasureText(HintFont, L).cx);
        const int W = TextWidth + 6, H = LineHeight * static_cast<int>(Lines.size()) + 4;
        int X = Pointer.X, Y = Pointer.Y + Backend().PointerHeight();
        X = std::max(std::min(X, Screen.cx - W), 0);
        Y = std::max(std::min(Y, Screen.cy - H), 0);
        const TRect R = Bounds(X, Y, W, H);
        if (!FHandle)
            FHandle = Backend().CreateWindow(TWindowKind::Hint, R, "", 0);
        else
            Backend().MoveWindow(FHandle, R);
        FBuffer.Resize(W, H);
        TCanvas Canvas(FBuffer);
        Canvas.Brush.Color = clInfoBk;
        Canvas.FillRect(Bounds(0, 0, W, H));
        Frame3D(Canvas, Bounds(0, 0, W, H), clBtnHighlight, clBtnShadow);
        Canvas.Font.Face = HintFont;
        Canvas.Font.Color = clInfoText;
        for (size_t I = 0; I < Lines.size(); ++I)
            Canvas.TextOut(3, 2 + LineHeight * static_cast<int>(I), Lines[I]);
        Backend().ShowWindow(FHandle, true);
        Backend().Present(FHandle, FBuffer, Bounds(0, 0, W, H));
    }
    void Forget() { FHandle = 0; }
    void Hide() {
        if (FHandle) Backend().ShowWindow(FHandle, false);
    }

  private:
    TNativeWindow FHandle = 0;
    TPixelBuffer FBuffer;
};

// Each pointer move is examined: a new place with a hint starts the pause, or shows the hint at once when the
// pointer came straight from a place whose hint was shown.
void TApplication::HintMouseMove(TControl* Under) {
    if (!FShowHint) return;
    TControl* C = HintControlFor(Under);
    if (!C || ShortHint(C->Hint()).empty()) {
        CancelHint();
        return;
    }
    const TPoint P = Backend().PointerPos();
    if (C == FHintControl && FHintRect.Contains(P)) return;
    const bool WasActive = FHintActive;
    KillTimer(FHintTimer);
    FHintControl = C;
    FHintRect = ScreenRect(C);
    HideHintWindow();
    FHintActive = false;
    if (WasActive && HintStillWanted())
        ShowHintNow();
    else
        FHintTimer = SetTimer(FHintPause, [this] { HintTimerFired(); });
}

bool TApplication::HintStillWanted() const {
    if (!FHintControl || !Backend().ActiveWindow()) return false;
    const TNativeWindow W = Backend().WindowUnderPointer();
    TForm* F = W ? Screen->FindForm(W) : nullptr;
    if (!F || !F->Visible()) return false;
    const TPoint S = Backend().PointerPos();
    TControl* C = F->ControlAtPos({S.X - F->Left(), S.Y - F->Top()}, true);
    return HintControlFor(C ? C : F) == FHintControl;
}

void TApplication::HintTimerFired() {
    FHintTimer = 0;
    if (FHintShowing) {
        // Hidden by time: the same place shows it again only after the pointer has left it.
        HideHintWindow();
        return;
    }
    if (HintStillWanted()) ShowHintNow();
}

void TApplication::ShowHintNow() {
    if (!FHintWindow) FHintWindow = new THintWindow;
    FHintWindow->Show(ShortHint(FHintControl->Hint()), Backend().PointerPos());
    FHintShowing = true;
    FHintActive = true;
    FHintTimer = SetTimer(FHintHidePause, [this] { HintTimerFired(); });
}

void TApplication::HideHintWindow() {
    if (FHintShowing && FHintWindow) FHintWindow->Hide();
    FHintShowing = false;
}

void TApplication::CancelHint() {
    if (!FHintControl) return;
    HideHintWindow();
    FHintControl = nullptr;
    FHintActive = false;
    KillTimer(FHintTimer);
}

bool TApplication::HintShowing() const {
    return FHintShowing;
}

// Forgets the hint state without a word to the back end, which may be a new one that never knew the window.
void TApplication::DropHintWindow() {
    if (FHintWindow) FHintWindow->Forget();
    delete FHintWindow;
    FHintWindow = nullptr;
    FHintShowing = false;
    FHintActive = false;
    FHintControl = nullptr;
    FHintTimer = 0;
}
