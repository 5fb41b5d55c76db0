#include "HoverBevel.h"

#include "vcl/KeyFocus.h"
#include "vcl/Painter.h"

THoverBevel::THoverBevel(TComponent* AOwner) : TBevel(AOwner) {
    SetCursor(crHandPoint);
    SetShape(bsSpacer);
    SetStyle(bsLowered);
}

// Each handler lets the base handle the message first; only then is the look set, and on the press the
// click fires after the pressed look is in place.
void THoverBevel::WndProc(TMessage& Message) {
    TBevel::WndProc(Message);
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        SetShape(bsBox);
        SetStyle(bsRaised);
        break;
    case CM_MOUSELEAVE:
        SetShape(bsSpacer);
        SetStyle(bsLowered);
        break;
    case WM_LBUTTONDOWN:
    case CM_KEYPRESS:
        SetShape(bsFrame);
        SetStyle(bsLowered);
        if (OnClick) OnClick(this);
        break;
    case WM_LBUTTONUP:
        SetShape(bsBox);
        SetStyle(bsRaised);
        break;
    case CM_KEYRELEASE:
        SetShape(Message.WParam ? bsBox : bsSpacer);
        SetStyle(Message.WParam ? bsRaised : bsLowered);
        break;
    case CM_FOCUSMARK:
        if (FFocusMark != (Message.WParam != 0)) {
            FFocusMark = Message.WParam != 0;
            Invalidate();
        }
        break;
    default:
        break;
    }
}

// The focus rectangle lies inside the two outer rings, which the hover box and the pressed frame use, and
// one ring clear of them, so each look stays exact under it.
void THoverBevel::Paint(TCanvas& Canvas) {
    TBevel::Paint(Canvas);
    if (FFocusMark) DrawFocusRect(Canvas, Bounds(3, 3, Width() - 6, Height() - 6));
}

void RegisterHoverBevel() {
    TPropertyTable T = BevelProperties();
    T.push_back(EventProp<THoverBevel>("OnClick", &THoverBevel::OnClick));
    RegisterLayoutClass<THoverBevel>("THoverBevel", std::move(T));
}
