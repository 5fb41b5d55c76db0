#include "vcl/Form.h"

#include "vcl/Button.h"
#include "vcl/FormHost.h"
#include "vcl/LayoutBuilder.h"
#include "vcl/Resources.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
using V = const TLayoutValue&;

unsigned ButtonMessage(int Button, TBackendEvent::TKind Kind, bool Double) {
    const unsigned Base = Button == 3 ? WM_RBUTTONDOWN : Button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    if (Kind == TBackendEvent::ButtonUp) return Base + 1;
    return Double ? Base + 2 : Base;
}

// As Windows' MulDiv: rounded half away from zero; a result beyond an int's range is held at its edge, as a
// layout may give any int for a place or a size.
int MulDivRounded(std::int64_t Number, int Numerator, int Denominator) {
    const double Scaled = std::round(static_cast<double>(Number) * Numerator / Denominator);
    return static_cast<int>(std::clamp<double>(Scaled, INT_MIN, INT_MAX));
}

void ScaleChildren(TWinControl& W, int M, int D) {
    for (int I = 0; I < W.ControlCount(); ++I) {
        TControl* C = W.Controls(I);
        const std::int64_t L = MulDivRounded(C->Left(), M, D), T = MulDivRounded(C->Top(), M, D);
        const std::int64_t R = MulDivRounded(std::int64_t{C->Left()} + C->Width(), M, D),
                           B = MulDivRounded(std::int64_t{C->Top()} + C->Height(), M, D);
        C->SetBounds(ClampToInt(L), ClampToInt(T), ClampToInt(R - L), ClampToInt(B - T));
        if (auto* Inner = dynamic_cast<TWinControl*>(C)) ScaleChildren(*Inner, M, D);
    }
}

void NotifyFontChanged(TWinControl& W) {
    for (int I = 0; I < W.ControlCount(); ++I) {
        W.Controls(I)->FontChanged();
        if (auto* Inner = dynamic_cast<TWinControl*>(W.Controls(I))) NotifyFontChanged(*Inner);
    }
}

} // namespace

const TPropertyTable& FormProperties() {
    static const TPropertyTable T = [] {
        TPropertyTable P =
            ControlProperties({"Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "ShowHint"});
        P.push_back(ColorProperty());
        P.push_back(Prop<TForm>("BorderStyle", [](TForm& F, V X) {
            F.SetBorderStyle(
                static_cast<TFormBorderStyle>(LayoutIdent(X, {{"bsNone", bsNone},
                                                              {"bsSingle", bsSingle},
                                                              {"bsSizeable", bsSizeable},
                                                              {"bsDialog", bsDialog},
                                                              {"bsToolWindow", bsToolWindow},
                                                              {"bsSizeToolWin", bsSizeToolWin}})));
        }));
        P.push_back(Prop<TForm>("FormStyle", [](TForm& F, V X) {
            F.SetFormStyle(static_cast<TFormStyle>(
                LayoutIdent(X, {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}})));
        }));
        P.push_back(Prop<TForm>("Position", [](TForm& F, V X) {
            F.SetPosition(static_cast<TPosition>(
                LayoutIdent(X, {{"poDesigned", poDesigned}, {"poScreenCenter", poScreenCenter}})));
        }));
        P.push_back(Prop<TForm>("Caption", [](TForm& F, V X) { F.SetCaption(LayoutString(X)); }));
        P.push_back(Prop<TForm>("ClientWidth",
                                [](TForm& F, V X) { F.SetClientWidth(static_cast<int>(LayoutInteger(X))); }));
        P.push_back(Prop<TForm>(
            "ClientHeight", [](TForm& F, V X) { F.SetClientHeight(static_cast<int>(LayoutInteger(X))); }));
        P.push_back(Prop<TForm>("Font.Name", [](TForm& F, V X) { F.Font().Face.Name = LayoutString(X); }));
        P.push_back(Prop<TForm>(
            "Font.Height", [](TForm& F, V X) { F.Font().Face.Height = static_cast<int>(LayoutInteger(X)); }));
        P.push_back(Prop<TForm>("Font.Color", [](TForm& F, V X) { F.Font().Color = LayoutColor(X); }));
        // The character set and the style are read and checked; the back ends draw every font as regular
        // Windows-1250 text.
        P.push_back(Prop<TForm>("Font.Charset", [](TForm&, V X) {
            if (X.Kind != TLayoutValue::Integer)
                LayoutIdent(X, {{"DEFAULT_CHARSET", 1}, {"ANSI_CHARSET", 0}, {"EASTEUROPE_CHARSET", 238}});
        }));
        P.push_back(Prop<TForm>("Font.Style", [](TForm&, V X) {
            if (X.Kind != TLayoutValue::Set) throw Exception("a set of font styles was expected");
            for (const std::string& Item : X.Items)
                LayoutIdent({TLayoutValue::Identifier, 0, Item, {}},
                            {{"fsBold", 0}, {"fsItalic", 0}, {"fsUnderline", 0}, {"fsStrikeOut", 0}});
        }));
        P.push_back(Prop<TForm>(
            "PixelsPerInch", [](TForm& F, V X) { F.SetPixelsPerInch(static_cast<int>(LayoutInteger(X))); }));
        P.push_back(Prop<TForm>("TextHeight",
                                [](TForm& F, V X) { F.SetTextHeight(static_cast<int>(LayoutInteger(X))); }));
        P.push_back(EventProp<TForm>("OnCreate", &TForm::OnCreate));
        P.push_back(IgnoredProperty("OldCreateOrder"));
        P.push_back(IgnoredProperty("Visible"));
        return P;
    }();
    return T;
}

TForm* GetParentForm(const TControl* C) {
    while (C && C->Parent())
        C = C->Parent();
    return dynamic_cast<TForm*>(const_cast<TControl*>(C));
}

TBackend& TForm::Backend() const {
    return TFormHost::Current().Backend();
}

TTextEngine& TForm::TextEngine() const {
    return Backend();
}

// One control of the program holds the capture at a time, whatever its form.
TControl* TForm::TControlsHost::CaptureControl() const {
    return TFormHost::Current().CaptureControl();
}

void TForm::TControlsHost::SetCaptureControl(TControl* C) {
    TFormHost::Current().SetCaptureControl(C);
}

void TForm::TControlsHost::ControlDestroying(TControl* C) {
    TFormHost::Current().ControlDestroying(C);
}

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    TControl::SetVisibleFlag(false);
    SetBounds(0, 0, 320, 240);
    TFormHost::Current().FormCreated(this);
}

TForm::~TForm() {
    FKeyFocus.reset(); // it points at the children
    // Children go while this is still a form, so their last invalidations and capture releases find it.
    DestroyComponents();
    DestroyControls();
    TFormHost::Current().FormDestroying(this);
    TFormHost::Current().ControlDestroying(this);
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
    const TRect M = Backend().PrimaryMonitor();
    SetBounds(M.Left + std::max((M.Width() - Width()) / 2, 0),
              M.Top + std::max((M.Height() - Height()) / 2, 0), Width(), Height());
}

void TForm::CreateHandle() {
    TNativeWindow OwnerWindow = 0;
    if (auto* OwnerForm = dynamic_cast<TForm*>(Owner())) OwnerWindow = OwnerForm->FHandle;
    if (WindowKind() == TWindowKind::Dialog) OwnerWindow = Backend().ActiveWindow();
    FHandle = Backend().CreateNativeWindow(WindowKind(), BoundsRect(), FCaption, OwnerWindow);
    FShapeSet = false;
    if (FKeyFocus)
        FKeyFocus->HandleCreated();
    else
        PublishAccessible();
}

void TForm::DescribeAccessible(std::vector<TAccessibleItem>& Items, std::vector<TControl*>& Controls) {
    auto Walk = [&](auto& Self, TWinControl& Container) -> void {
        for (int I = 0; I < Container.ControlCount(); ++I) {
            TControl* C = Container.Controls(I);
            TAccessibleItem Item;
            if (C->Visible() && C->Describe(Item)) {
                const TPoint O = C->FormOrigin();
                Item.Bounds = Bounds(O.X, O.Y, C->Width(), C->Height());
                Items.push_back(std::move(Item));
                Controls.push_back(C);
            }
            if (auto* W = dynamic_cast<TWinControl*>(C)) Self(Self, *W);
        }
    };
    Walk(Walk, *this);
}

// A bar without a name of its own is named by the text before it, as readers name a control by its label;
// the default button has the keyboard focus, as in a system's message box.
void TForm::PublishAccessible() {
    if (!FHandle || FKeyFocus) return;
    std::vector<TAccessibleItem> Items;
    FDescribed.clear();
    DescribeAccessible(Items, FDescribed);
    int Focused = -1;
    const AnsiString* Label = nullptr;
    for (size_t I = 0; I < Items.size(); ++I) {
        TAccessibleItem& Item = Items[I];
        if (Item.Role == TAccessibleRole::Label) Label = &Item.Name;
        if (Item.Role == TAccessibleRole::ProgressBar && Item.Name.empty() && Label) Item.Name = *Label;
        const auto* Button = dynamic_cast<const TButton*>(FDescribed[I]);
        if (Focused < 0 && Button && Button->Default()) Focused = static_cast<int>(I);
    }
    if (!Items.empty()) Backend().SetAccessibleItems(FHandle, std::move(Items), Focused);
}

void TForm::TellAccessible(std::vector<TAccessibleItem> Items, int Focused) {
    if (FHandle) Backend().SetAccessibleItems(FHandle, std::move(Items), Focused);
}

void TForm::SetKeyFocus(std::unique_ptr<TFormKeys> Value) {
    FKeyFocus = std::move(Value);
    if (FKeyFocus && FHandle) FKeyFocus->HandleCreated();
}

void TForm::SetVisibleFlag(bool Value) {
    TControl::SetVisibleFlag(Value);
    if (Value) {
        // Painted while the window system answers where the window goes, and handed to the back end before
        // the window is mapped: the first frame goes out with the map, waiting for no answer.
        const bool Centred = FPosition == poScreenCenter;
        if (Centred) Backend().AskPrimaryMonitor();
        FBuffer.Resize(Width(), Height());
        FInvalid = ClientRect();
        PaintInvalid();
        if (Centred) CenterOnScreen();
        if (!FHandle) CreateHandle();
        Backend().Present(FHandle, FBuffer, ClientRect());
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
    TCanvas Canvas(FBuffer, {0, 0}, Clip, &Backend());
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
        TCanvas Canvas(FBuffer, {R.Left, R.Top}, ChildClip, &Backend());
        C->PaintControl(Canvas);
        if (auto* W = dynamic_cast<TWinControl*>(C)) PaintControls(*W, {R.Left, R.Top}, ChildClip);
    }
}

void TForm::WndProc(TMessage& Message) {
    if (Message.Msg == WM_CANCELMODE) {
        TControl* C = TFormHost::Current().CaptureControl();
        if (C && C != this && GetParentForm(C) == this) {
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
    // A message box waits for the user, as the system's own does: the busy pointer is for the others.
    TCursor Shape = WindowKind() == TWindowKind::Dialog ? crDefault : TFormHost::Current().ScreenCursor();
    if (Shape == crDefault) {
        TControl* C = TFormHost::Current().CaptureControl();
        if (!C || GetParentForm(C) != this) C = ControlAtPos(Backend().PointerPosIn(FHandle), false);
        for (; C && Shape == crDefault; C = C->Parent())
            Shape = C->Cursor();
        if (Shape == crDefault) Shape = Cursor();
    }
    if (FShapeSet && Shape == FShownCursor) return;
    FShapeSet = true;
    FShownCursor = Shape;
    Backend().SetPointerShape(FHandle, Shape);
}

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
        if (Event.Repeat) break; // a key acts once per press, however long it is held
        if (!FKeyFocus || !FKeyFocus->KeyDown(Event.KeyCode, Event.Shift)) DoKey(Event.KeyCode);
        break;
    case TBackendEvent::Press:
        if (FKeyFocus)
            FKeyFocus->PressItem(Event.Item);
        else if (Event.Item >= 0 && Event.Item < static_cast<int>(FDescribed.size()) &&
                 FDescribed[Event.Item] && FInputEnabled)
            FDescribed[Event.Item]->AccessiblePress();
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
            FLastPressTime = Event.Time;
            FLastPressPos = P;
        }
        Msg = ButtonMessage(Event.Button, Event.Kind, Double);
    }

    TControl* Target = TFormHost::Current().CaptureControl();
    if (!Target || GetParentForm(Target) != this) Target = ControlAtPos(P, false);
    if (!Target) Target = this;
    if (Msg == WM_MOUSEMOVE) {
        TControl* Under = ControlAtPos(P, true);
        TFormHost::Current().HintMouseMove(Under ? Under : this);
        UpdatePointerShape();
    }
    const TPoint O = Target->FormOrigin();
    Target->Perform(Msg, 0, MakeMouseLParam(P.X - O.X, P.Y - O.Y));
}

void TForm::LoadLayout(std::string_view ResourceName, const TPublishedTable& Published) {
    const auto Bytes = Resources::Find(ResourceName);
    if (Bytes.empty())
        throw ELayoutError("The layout " + std::string(ResourceName) + " is not in the program");
    LoadLayoutText(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()), ResourceName,
                   Published);
}

void TForm::LoadLayoutText(std::string_view Text, std::string_view SourceName,
                           const TPublishedTable& Published) {
    BindLayout(*this, ParseLayout(Text, SourceName), SourceName, FormProperties(), Published);
    ScaleForResolution();
    NotifyFontChanged(*this);
    try {
        OnCreate(this);
    } catch (const std::exception& E) {
        TFormHost::Current().HandleException(E);
    }
}

// The layout is made for its own resolution: the font follows the screen's, and when the font's text height
// then differs, the client size and every child's edges follow the text height.
void TForm::ScaleForResolution() {
    const int ScreenPpi = Backend().PixelsPerInch();
    if (ScreenPpi == FPixelsPerInch || FPixelsPerInch <= 0) return;
    FFont.Face.Height = MulDivRounded(FFont.Face.Height, ScreenPpi, FPixelsPerInch);
    const int NewTextHeight = Backend().MeasureText(FFont.Face, "0").cy;
    if (NewTextHeight != FTextHeight && FTextHeight > 0) {
        SetBounds(Left(), Top(), MulDivRounded(Width(), NewTextHeight, FTextHeight),
                  MulDivRounded(Height(), NewTextHeight, FTextHeight));
        ScaleChildren(*this, NewTextHeight, FTextHeight);
        Realign();
        FTextHeight = NewTextHeight;
    }
    FPixelsPerInch = ScreenPpi;
}

int TForm::ShowModal() {
    if (Visible() || FModal) throw EInvalidOperation("Cannot make a visible window modal");
    TFormHost& Host = TFormHost::Current();
    Host.CancelCapture();
    Host.CancelHint();
    Host.EnterModal(this, WindowKind() == TWindowKind::Dialog);
    struct TLeave {
        TFormHost& Host;
        ~TLeave() { Host.LeaveModal(); }
    } Leave{Host};
    FModal = true;
    FModalResult = mrNone;
    struct TEnd {
        TForm* F;
        ~TEnd() {
            F->FModal = false;
            F->Hide();
        }
    } End{this};
    Show();
    do {
        Host.HandleMessage();
        if (Host.Terminated()) FModalResult = mrCancel;
    } while (FModalResult == mrNone);
    return FModalResult;
}
