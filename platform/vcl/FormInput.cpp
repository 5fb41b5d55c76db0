/*
 * Routes window-system events into the form. An expose is answered from the pixel buffer after
 * pending painting, and pointer events become Windows mouse messages for one control: the capture
 * holder if it lies on this form, else the control at the pointer, else the form itself. Each
 * button press is also stored, so that the next one can be judged a double click against it.
 */
#include "vcl/Forms.h"

#include <cstdlib>

namespace {
unsigned ButtonMessage(int Button, TBackendEvent::TKind Kind, bool Double) {
    const unsigned Base = Button == 3 ? WM_RBUTTONDOWN : Button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    // A button's down, up and double-click messages have consecutive values: 0x201, 0x202 and
    // 0x203 for the left one.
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
        DoKey(Event.KeyCode);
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
            // Timed by the presses' own stamps: a press handled late, after a long handler, is still a
            // double click when the user made it as one, and the other way round.
            const auto Since =
                static_cast<std::uint32_t>(Event.Time - static_cast<std::uint32_t>(FLastPressTime));
            const TSize Box = Backend().DoubleClickSize();
            Double = Event.Button == FLastButton &&
                     Since <= static_cast<std::uint32_t>(Backend().DoubleClickTime()) &&
                     std::abs(P.X - FLastPressPos.X) <= Box.cx / 2 &&
                     std::abs(P.Y - FLastPressPos.Y) <= Box.cy / 2;
            // A double click ends the sequence: a third press starts a new one.
            FLastButton = Double ? 0 : Event.Button;
            // Stamps are compared modulo 2^32, so a wrap does no harm: 0xFFFFFFF0 followed by 0x10
            // counts as 32 apart.
            FLastPressTime = Event.Time;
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
    // The message carries target-relative coordinates, negative when a captured pointer is left of
    // or above the control.
    const TPoint O = Target->FormOrigin();
    Target->Perform(Msg, 0, MakeMouseLParam(P.X - O.X, P.Y - O.Y));
}
