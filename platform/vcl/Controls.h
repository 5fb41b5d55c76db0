#pragma once
// Controls: windowless controls painted by their form, and containers that hold children. A control and its
// container call each other, so they are one unit.

#include "vcl/ClassRegistry.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Types.h"
#include "vcl/backend/Backend.h"

#include <initializer_list>
#include <vector>

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl;
class TWinControl;

// What a control asks of the window it lies on (its form): the font, repainting, the text engine and the
// pointer capture. Controls know their window only through this.
class TControlHost {
  public:
    virtual TFont& Font() = 0;
    virtual TTextEngine& TextEngine() = 0;
    virtual bool HandleAllocated() const = 0;
    virtual void InvalidateRect(const TRect& R) = 0; // client coordinates
    // Paints what is invalid and presents it at once.
    virtual void Update() = 0;
    virtual void UpdatePointerShape() = 0;
    virtual TControl* CaptureControl() const = 0;
    virtual void SetCaptureControl(TControl* C) = 0;
    virtual void ControlDestroying(TControl* C) = 0;
    // What a screen reader reads of a control changed (a progress bar's position).
    virtual void AccessibleChanged() {}

  protected:
    ~TControlHost() = default;
};

class TControl : public TComponent {
    friend class TWinControl;

  public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    TRect ClientRect() const { return Bounds(0, 0, FWidth, FHeight); }

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    // The window this control lies on (its form, or the form itself), or nullptr.
    TControlHost* Host() const;
    // The control's top-left corner in its form's client coordinates.
    TPoint FormOrigin() const;

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    const AnsiString& Hint() const { return FHint; }
    void SetHint(const AnsiString& Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);

    // Marks the control's rectangle on its form for repainting, when it is visible, has a parent and the
    // form's window exists. Nothing is drawn here.
    virtual void Invalidate();

    // Message handling by number. A derived handler calls its base's WndProc first, then adds its steps.
    virtual void WndProc(TMessage& Message);
    std::intptr_t Perform(unsigned Msg, std::intptr_t WParam = 0, std::intptr_t LParam = 0);

    // Pointer capture: while set, every pointer message of the form goes to this control.
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    // Paints the control on Canvas, whose origin is the control's top-left corner, clipped to its rectangle.
    virtual void PaintControl(TCanvas&) {}
    // Called when the form's font has changed (after scaling, say).
    virtual void FontChanged() {}
    // What a control that has no parent offers the controls on it: nothing, unless it is a form.
    virtual TControlHost* ControlHost() { return nullptr; }
    // What a screen reader is to see of the control: false when nothing (a picture, a panel). The bounds are
    // the form's to fill.
    virtual bool Describe(TAccessibleItem&) const { return false; }
    // A screen reader's press of a control described as a push button.
    virtual void AccessiblePress() {}

  protected:
    virtual void Click() {}
    virtual void DblClick() {}
    // A form shows or hides its window here; other controls only store the flag.
    virtual void SetVisibleFlag(bool Value) { FVisible = Value; }

  private:
    void MouseButton(TMessage& Message);
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TWinControl* FParent = nullptr;
    bool FVisible = true, FEnabled = true;
    TCursor FCursor = crDefault;
    AnsiString FHint;
    bool FShowHint = false, FParentShowHint = true;
    TAlign FAlign = alNone;
    bool FClicked = false, FLButtonDown = false;
};

// A control without a native window: its form paints it and routes pointer messages to it.
class TGraphicControl : public TControl {
  public:
    using TControl::TControl;
    void PaintControl(TCanvas& Canvas) override { Paint(Canvas); }

  protected:
    virtual void Paint(TCanvas&) {}
};

// A control that holds children, in creation order; the later child lies on top.
class TWinControl : public TControl {
  public:
    using TControl::TControl;
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const { return FControls[Index]; }
    void InsertControl(TControl* C);
    void RemoveControl(TControl* C);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Places the aligned children (alClient fills the client area).
    void Realign();

    // The deepest, last child (in child order) that is visible and contains P (client coordinates); enabled
    // too unless AllowDisabled. Nullptr when none does.
    TControl* ControlAtPos(TPoint P, bool AllowDisabled) const;
    void DestroyControls();

    // Paints this control's own background and frame; the form paints the children over it.
    void PaintControl(TCanvas& Canvas) override { Paint(Canvas); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

  protected:
    virtual void Paint(TCanvas&) {}
    TColor FColor = clBtnFace;

  private:
    std::vector<TControl*> FControls;
};

// The writers of the control properties with these names (Name, Tag, Left, Top, Width, Height, Cursor, Hint,
// Align, Anchors, Constraints, ParentShowHint, ShowHint, Visible, Enabled, TabOrder, TabStop).
TPropertyTable ControlProperties(std::initializer_list<const char*> Names);
// The colour of a container.
TPropertyDef ColorProperty();
