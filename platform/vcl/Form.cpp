#include "vcl/Forms.h"

#include <algorithm>

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    TControl::SetVisibleFlag(false);
    SetBounds(0, 0, 320, 240);
    Screen->AddForm(this);
}

TForm::~TForm() {
    FKeyFocus.reset(); // it points at the children
    // Children go while this is still a form, so their last invalidations and capture releases find it.
    DestroyComponents();
    DestroyControls();
    Screen->RemoveForm(this);
    Application->ControlDestroying(this);
    if (FHandle) Backend().DestroyWindow(FHandle);
}

TWindowKind TForm::WindowKind() const {
    return FFormStyle == fsStayOnTop ? TWindowKind::StayOnTop : TWindowKind::Normal;
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool Resized = AWidth != Width() || AHeight != Height();
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!FHandle) return;
    Backend().MoveWindow(FHandle, BoundsRect());
    if (Resized) {
        FBuffer.Resize(Width(), Height());
        InvalidateRect(ClientRect());
    }
}

// Centring on the primary screen: each coordinate truncated and raised to 0 when negative.
void TForm::CenterOnScreen() {
    const TSize S = Backend().ScreenSize();
    SetBounds(std::max((S.cx - Width()) / 2, 0), std::max((S.cy - Height()) / 2, 0), Width(), Height());
}

void TForm::CreateHandle() {
    TNativeWindow OwnerWindow = 0;
    if (auto* OwnerForm = dynamic_cast<TForm*>(Owner())) OwnerWindow = OwnerForm->FHandle;
    if (WindowKind() == TWindowKind::Dialog) OwnerWindow = Backend().ActiveWindow();
    FHandle = Backend().CreateWindow(WindowKind(), BoundsRect(), FCaption, OwnerWindow);
    FBuffer.Resize(Width(), Height());
    FShapeSet = false;
    if (FKeyFocus) FKeyFocus->HandleCreated();
}

void TForm::SetKeyFocus(std::unique_ptr<TFormKeys> Value) {
    FKeyFocus = std::move(Value);
    if (FKeyFocus && FHandle) FKeyFocus->HandleCreated();
}

void TForm::SetVisibleFlag(bool Value) {
    TControl::SetVisibleFlag(Value);
    if (Value) {
        if (FPosition == poScreenCenter) CenterOnScreen();
        if (!FHandle) CreateHandle();
        FInvalid = ClientRect();
        Backend().ShowWindow(FHandle, true);
        UpdatePointerShape();
    } else if (FHandle) {
        Backend().ShowWindow(FHandle, false);
    }
}

void TForm::SetInputEnabled(bool Value) {
    FInputEnabled = Value;
    if (FHandle) Backend().EnableWindow(FHandle, Value);
}

void TForm::Show() {
    SetVisible(true);
    Backend().ActivateWindow(FHandle);
}

void TForm::Hide() {
    SetVisible(false);
}

void TForm::Close() {
    if (FModal)
        FModalResult = mrCancel;
    else
        Hide();
}

void TForm::InvalidateRect(const TRect& R) {
    FInvalid = UnionRect(FInvalid, IntersectRect(R, ClientRect()));
}

void TForm::Update() {
    if (!PaintPending()) return;
    const TRect R = FInvalid;
    PaintInvalid();
    Backend().Present(FHandle, FBuffer, R);
}

void TForm::Repaint() {
    InvalidateRect(ClientRect());
    Update();
}

void TForm::PaintInvalid() {
    const TRect Clip = FInvalid;
    FInvalid = {};
    if (Clip.IsEmpty()) return;
    TCanvas Canvas(FBuffer, {0, 0}, Clip);
    Paint(Canvas);
    PaintControls(*this, {0, 0}, Clip);
}

void TForm::Paint(TCanvas& Canvas) {
    Canvas.Brush.Color = Color();
    Canvas.FillRect(ClientRect());
}

// Children in child order, each with its origin moved to its corner and clipped to its rectangle.
void TForm::PaintControls(TWinControl& Container, TPoint Origin, const TRect& Clip) {
    for (int I = 0; I < Container.ControlCount(); ++I) {
        TControl* C = Container.Controls(I);
        if (!C->Visible()) continue;
        const TRect R = Bounds(Origin.X + C->Left(), Origin.Y + C->Top(), C->Width(), C->Height());
        const TRect ChildClip = IntersectRect(R, Clip);
        if (ChildClip.IsEmpty()) continue;
        TCanvas Canvas(FBuffer, {R.Left, R.Top}, ChildClip);
        C->PaintControl(Canvas);
        if (auto* W = dynamic_cast<TWinControl*>(C)) PaintControls(*W, {R.Left, R.Top}, ChildClip);
    }
}

void TForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_CANCELMODE) {
        TControl* C = Application->CaptureControl();
        if (C && C != this && C->ParentForm() == this) {
            C->Perform(WM_CANCELMODE);
            return;
        }
    }
    TWinControl::WndProc(Message);
}

// The screen-wide pointer wins; otherwise the pointer of the control under the pointer (or of the capturing
// control), or of its nearest parent that names one.
void TForm::UpdatePointerShape() {
    if (!FHandle || !Visible()) return;
    TCursor Shape = Screen->Cursor();
    if (Shape == crDefault) {
        TControl* C = Application->CaptureControl();
        if (!C || C->ParentForm() != this) {
            const TPoint S = Backend().PointerPos();
            C = ControlAtPos({S.X - Left(), S.Y - Top()}, false);
        }
        for (; C && Shape == crDefault; C = C->Parent())
            Shape = C->Cursor();
        if (Shape == crDefault) Shape = Cursor();
    }
    if (FShapeSet && Shape == FShownCursor) return;
    FShapeSet = true;
    FShownCursor = Shape;
    Backend().SetPointerShape(FHandle, Shape);
}
