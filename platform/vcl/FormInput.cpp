#include "vcl/Forms.h"

#include <cstdlib>

namespace {
// Windows' defaults: a second press within 500 ms and within a 4 x 4 pixel box around the first.
constexpr std::int64_t DoubleClickTime = 500;
constexpr int DoubleClickHalfBox = 2;

unsigned ButtonMessage(int Button, TBackendEvent::TKind Kind, bool Double) {
    const unsigned Base = Button == 3 ? WM_RBUTTONDOWN : Button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    if (Kind == TBackendEvent::ButtonUp) return Base + 1;
    return Double ? Base + 2 : Base;
}
} // namespace

void TForm::DispatchEvent(const TBackendEvent& Event) {
    switch (Event.Kind) {
    case TBackendEvent::Expose:
        if (FHandle && Visible()) {
            Update();
            Backend().Present(FHandle, FBuffer, IntersectRect(Event.Rect, ClientRect()));
        }
        break;
    case TBackendEvent::PointerMove:
    case TBackendEvent::ButtonDown:
    case TBackendEvent::ButtonUp:
        MouseEvent(Event);
        break;
    case TBackendEvent::Key:
        if (!FKeyFocus || !FKeyFocus->KeyDown(Event.KeyCode, Event.Shift)) DoKey(Event.KeyCode);
        break;
    case TBackendEvent::CloseRequest:
        Close();
        break;
    default:
        break;
    }
}

void TForm::MouseEvent(const TBackendEvent& Event) {
    const TPoint P = Event.Pos;
    unsigned Msg = WM_MOUSEMOVE;
    if (Event.Kind != TBackendEvent::PointerMove) {
        bool Double = false;
        if (Event.Kind == TBackendEvent::ButtonDown) {
            const std::int64_t Now = Backend().Now();
            Double = Event.Button == FLastButton && Now - FLastPressTime <= DoubleClickTime &&
                     std::abs(P.X - FLastPressPos.X) <= DoubleClickHalfBox &&
                     std::abs(P.Y - FLastPressPos.Y) <= DoubleClickHalfBox;
            // A double click ends the sequence: a third press starts a new one.
            FLastButton = Double ? 0 : Event.Button;
            FLastPressTime = Now;
            FLastPressPos = P;
        }
        Msg = ButtonMessage(Event.Button, Event.Kind, Double);
    }

    TControl* Target = Application->CaptureControl();
    if (!Target || Target->ParentForm() != this) Target = ControlAtPos(P, false);
    if (!Target) Target = this;
    if (Msg == WM_MOUSEMOVE) {
        TControl* Under = ControlAtPos(P, true);
        Application->HintMouseMove(Under ? Under : this);
        UpdatePointerShape();
    }
    const TPoint O = Target->FormOrigin();
    Target->Perform(Msg, 0, MakeMouseLParam(P.X - O.X, P.Y - O.Y));
}
