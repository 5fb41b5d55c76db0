#include "HoverBevel.h"

#include "vcl/LayoutClasses.h"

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
        SetShape(bsFrame);
        SetStyle(bsLowered);
        if (OnClick) OnClick(this);
        break;
    case WM_LBUTTONUP:
        SetShape(bsBox);
        SetStyle(bsRaised);
        break;
    default:
        break;
    }
}

void RegisterHoverBevel() {
    TPropertyTable T = BevelProperties();
    T.push_back(EventProp<THoverBevel>("OnClick", &THoverBevel::OnClick));
    RegisterLayoutClass<THoverBevel>("THoverBevel", std::move(T));
}
