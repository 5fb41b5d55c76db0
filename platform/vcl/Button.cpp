#include "vcl/Button.h"

#include "vcl/Painter.h"

TButton::TButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 75, 23);
}

void TButton::SetCaption(const AnsiString& Value) {
    if (Value == FCaption) return;
    FCaption = Value;
    Invalidate();
}

void TButton::WndProc(TMessage& Message) {
    TGraphicControl::WndProc(Message);
    // Read after the base call, because a WM_CANCELMODE handled there can send a nested
    // WM_LBUTTONUP that already cleared FDown; an earlier copy would press the button again.
    bool Down = FDown;
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK)
        Down = true;
    else if (Message.Msg == WM_LBUTTONUP)
        Down = false;
    if (Down != FDown) {
        FDown = Down;
        Invalidate();
    }
}

void TButton::Click() {
    OnClick(this);
}

void TButton::Paint(TCanvas& Canvas) {
    TRect R = ClientRect();
    Canvas.Brush.Color = clBtnFace;
    Canvas.FillRect(R);
    if (FDefault) {
        Frame3D(Canvas, R, clBlack, clBlack);
        R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    }
    if (FDown) {
        Frame3D(Canvas, R, clBtnShadow, clBtnShadow);
    } else {
        Frame3D(Canvas, R, clBtnHighlight, clBlack);
        Frame3D(Canvas, {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1}, clBtnFace, clBtnShadow);
    }
    // The font is set before measuring, as TextExtent uses its face.
    if (TControlHost* H = Host()) Canvas.Font = H->Font();
    const TSize S = Canvas.TextExtent(FCaption);
    const int Shift = FDown ? 1 : 0;
    // Centred on the whole button, with or without the default frame: a 30 pixel text on a width
    // of 75 starts at 22, or 23 while pressed.
    Canvas.TextOut((Width() - S.cx) / 2 + Shift, (Height() - S.cy) / 2 + Shift, FCaption);
}

namespace {
using V = const TLayoutValue&;
} // namespace

TPropertyTable ButtonProperties() {
    TPropertyTable Button =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Anchors",
                           "ParentShowHint", "ShowHint", "Visible", "Enabled", "TabOrder", "TabStop"});
    Button.push_back(Prop<TButton>("Caption", [](TButton& B, V X) { B.SetCaption(LayoutString(X)); }));
    Button.push_back(Prop<TButton>("Default", [](TButton& B, V X) { B.SetDefault(LayoutBoolean(X)); }));
    Button.push_back(EventProp<TButton>("OnClick", &TButton::OnClick));
    return Button;
}
