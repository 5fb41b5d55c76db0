#include "vcl/KeyFocus.h"

#include <utility>

namespace {
// Windows virtual-key codes.
constexpr unsigned VkTab = 9, VkReturn = 13, VkEscape = 27, VkSpace = 32, VkLeft = 37, VkUp = 38,
                   VkRight = 39, VkDown = 40;
} // namespace

TKeyFocus::TKeyFocus(TForm& Form, std::vector<TControl*> Areas, TControl* Cancel)
    : FForm(Form), FAreas(std::move(Areas)), FCancel(Cancel) {
    // A few areas: an insertion sort, which keeps the Windows program small.
    auto Before = [](const TControl* A, const TControl* B) {
        const TPoint PA = A->FormOrigin(), PB = B->FormOrigin();
        return PA.Y != PB.Y ? PA.Y < PB.Y : PA.X < PB.X;
    };
    for (size_t I = 1; I < FAreas.size(); ++I)
        for (size_t J = I; J > 0 && Before(FAreas[J], FAreas[J - 1]); --J)
            std::swap(FAreas[J], FAreas[J - 1]);
}

TKeyFocus::~TKeyFocus() {
    Application->KillTimer(FReleaseTimer);
}

bool TKeyFocus::TakesKeys() const {
    if (!FForm.Visible() || !FForm.InputEnabled()) return false;
    for (int I = 0; I < Screen->FormCount(); ++I) {
        const TForm* F = Screen->Forms(I);
        if (F != &FForm && F->Visible()) return false;
    }
    return true;
}

bool TKeyFocus::KeyDown(unsigned KeyCode, bool Shift) {
    switch (KeyCode) {
    case VkTab:
        if (TakesKeys()) Move(Shift ? -1 : 1);
        return true;
    case VkLeft:
    case VkUp:
        if (TakesKeys()) Move(-1);
        return true;
    case VkRight:
    case VkDown:
        if (TakesKeys()) Move(1);
        return true;
    case VkReturn:
    case VkSpace:
        if (TakesKeys() && Focused()) Press(Focused());
        return true;
    case VkEscape:
        if (TakesKeys() && FCancel) Press(FCancel);
        return true;
    default:
        return false;
    }
}

void TKeyFocus::PressItem(int Index) {
    if (TakesKeys() && Index >= 0 && Index < static_cast<int>(FAreas.size())) Press(FAreas[Index]);
}

void TKeyFocus::Move(int Step) {
    if (FAreas.empty()) return;
    const int N = static_cast<int>(FAreas.size());
    const int Next = FFocused < 0 ? (Step > 0 ? 0 : N - 1) : (FFocused + Step + N) % N;
    if (TControl* Old = Focused()) Old->Perform(CM_FOCUSMARK, 0);
    FFocused = Next;
    FAreas[Next]->Perform(CM_FOCUSMARK, 1);
    Publish();
}

// The look comes back by a timer started before the click: the click may open a message box, run a copy or
// fail, and the look must come back all the same.
void TKeyFocus::Press(TControl* Area) {
    Release();
    FPressed = Area;
    FReleaseTimer = Application->SetTimer(PressTime, [this] {
        FReleaseTimer = 0;
        Release();
    });
    Area->Perform(CM_KEYPRESS);
}

void TKeyFocus::Release() {
    Application->KillTimer(FReleaseTimer);
    if (TControl* Area = std::exchange(FPressed, nullptr))
        Area->Perform(CM_KEYRELEASE, Application->MouseControl() == Area ? 1 : 0);
}

void TKeyFocus::Publish() {
    if (!FForm.HandleAllocated()) return;
    std::vector<TAccessibleItem> Items(FAreas.size());
    for (size_t I = 0; I < FAreas.size(); ++I) {
        const TControl* C = FAreas[I];
        const TPoint O = C->FormOrigin();
        Items[I].Name = C->Hint().substr(0, C->Hint().find('|'));
        Items[I].Bounds = Bounds(O.X, O.Y, C->Width(), C->Height());
    }
    FForm.TellAccessible(std::move(Items), FFocused);
}
