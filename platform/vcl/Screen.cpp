#include "vcl/Screen.h"

#include "vcl/FormHost.h"

#include <algorithm>

namespace {
TScreen TheScreen;
} // namespace

TScreen* Screen = &TheScreen;

// Shown at once on every window: a copy loop that sets the busy pointer turns no message loop.
void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor) return;
    FCursor = Value;
    for (TForm* F : FForms)
        F->UpdatePointerShape();
}

int TScreen::Width() const {
    return TFormHost::Current().Backend().ScreenSize().cx;
}
int TScreen::Height() const {
    return TFormHost::Current().Backend().ScreenSize().cy;
}
int TScreen::PixelsPerInch() const {
    return TFormHost::Current().Backend().PixelsPerInch();
}

TForm* TScreen::FindForm(TNativeWindow W) const {
    if (!W) return nullptr;
    for (TForm* F : FForms)
        if (F->Handle() == W) return F;
    return nullptr;
}

void TScreen::RemoveForm(TForm* F) {
    std::erase(FForms, F);
}

int TScreen::IndexOf(const TForm* F) const {
    for (size_t I = 0; I < FForms.size(); ++I)
        if (FForms[I] == F) return static_cast<int>(I);
    return -1;
}

TDisabledWindows::TDisabledWindows(TForm* Except) {
    for (int I = 0; I < Screen->FormCount(); ++I) {
        TForm* F = Screen->Forms(I);
        if (F != Except && F->Visible() && F->HandleAllocated() && F->InputEnabled()) {
            F->SetInputEnabled(false);
            FForms.push_back(F);
        }
    }
}

TDisabledWindows::~TDisabledWindows() {
    for (TForm* F : FForms)
        if (Screen->IndexOf(F) >= 0) // a handler may have freed it meanwhile
            F->SetInputEnabled(true);
}
