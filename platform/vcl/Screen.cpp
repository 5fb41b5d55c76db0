#include "vcl/Forms.h"

#include <algorithm>

// Shown at once on every window: a copy loop that sets the busy pointer turns no message loop.
void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor) return;
    FCursor = Value;
    for (TForm* F : FForms)
        F->UpdatePointerShape();
}

int TScreen::Width() const {
    return Backend().ScreenSize().cx;
}
int TScreen::Height() const {
    return Backend().ScreenSize().cy;
}
int TScreen::PixelsPerInch() const {
    return Backend().PixelsPerInch();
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
