#pragma once
// Forms: the only controls with a native window.

#include "vcl/ClassRegistry.h"
#include "vcl/Controls.h"
#include "vcl/backend/Backend.h"

#include <cstdint>
#include <memory>
#include <string_view>

enum TFormBorderStyle : std::uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : std::uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition : std::uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

// What a form hands its keys to before its own key handling: keyboard access to its windowless controls
// (KeyFocus.h). The form owns it.
class TFormKeys {
  public:
    virtual ~TFormKeys() = default;
    // True when the key was taken.
    virtual bool KeyDown(unsigned KeyCode, bool Shift) = 0;
    // The form's window now exists.
    virtual void HandleCreated() = 0;
    // An assistive program pressed the item of that index.
    virtual void PressItem(int Index) = 0;
};

// A control with a native window of its own: it composes its children into a pixel buffer and presents it.
class TForm : public TWinControl {
  public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle Value) { FFormStyle = Value; }
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value) { FCaption = Value; }
    // Borderless: the client area is the whole window.
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientWidth(int Value) { SetWidth(Value); }
    void SetClientHeight(int Value) { SetHeight(Value); }
    TFont& Font() { return FFont; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int Value) { FPixelsPerInch = Value; }
    int TextHeight() const { return FTextHeight; }
    void SetTextHeight(int Value) { FTextHeight = Value; }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; } // every form paints off-screen anyway

    TNotifyEvent OnCreate;

    // Shows the form centred (poScreenCenter), activates it and runs its modal loop until ModalResult is set;
    // then hides it and returns the result.
    int ShowModal();
    // In a modal run: sets ModalResult to mrCancel and returns at once. Otherwise hides the form.
    void Close();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    bool Modal() const { return FModal; }
    // Shows the form without a modal run, in front, and activates it.
    void Show();
    void Hide();
    // Paints what is invalid and presents it at once, without a turn of any message loop.
    void Update();
    void Repaint();

    // The native window; created when the form is first shown, 0 before.
    TNativeWindow Handle() const { return FHandle; }
    bool HandleAllocated() const { return FHandle != 0; }
    // While another window runs modally this one takes no input, and the idle step passes it by.
    bool InputEnabled() const { return FInputEnabled; }
    void SetInputEnabled(bool Value);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // Toolkit internals, used by controls and the application.
    void InvalidateRect(const TRect& R); // client coordinates
    void Invalidate() override { InvalidateRect(ClientRect()); }
    bool PaintPending() const { return FHandle != 0 && Visible() && !FInvalid.IsEmpty(); }
    void DispatchEvent(const TBackendEvent& Event);
    void UpdatePointerShape();
    TControlHost* ControlHost() override { return &FControlHost; }
    void SetKeyFocus(std::unique_ptr<TFormKeys> Value);
    TFormKeys* KeyFocus() const { return FKeyFocus.get(); }
    // What the form's key focus tells screen readers of its areas in place of the described controls.
    void TellAccessible(std::vector<TAccessibleItem> Items, int Focused);
    TTextEngine& TextEngine() const;

  protected:
    // Reads the embedded layout of that name and builds the form from it: the form's settings, the children
    // (created through the class registry, owned by the form), the published fields and the event bindings.
    // Then scales for the screen's resolution and runs OnCreate (an error there goes to the general error
    // display and creation goes on). Raises ELayoutError naming the line for anything it does not know.
    void LoadLayout(std::string_view ResourceName, const TPublishedTable& Published);
    void LoadLayoutText(std::string_view Text, std::string_view SourceName, const TPublishedTable& Published);
    virtual TWindowKind WindowKind() const;
    void WndProc(TMessage& Message) override;
    void Paint(TCanvas& Canvas) override;
    virtual void DoKey(unsigned) {}
    // What a screen reader is to see of the form: its controls that describe themselves, in child order, with
    // the control each item stands for. A form adds what it paints itself, with no control.
    virtual void DescribeAccessible(std::vector<TAccessibleItem>& Items, std::vector<TControl*>& Controls);

    TBackend& Backend() const;

  private:
    // What the form offers the controls on it, as a member rather than a second base class.
    class TControlsHost final : public TControlHost {
      public:
        explicit TControlsHost(TForm& Form) : F(Form) {}
        TFont& Font() override { return F.Font(); }
        TTextEngine& TextEngine() override { return F.TextEngine(); }
        bool HandleAllocated() const override { return F.HandleAllocated(); }
        void InvalidateRect(const TRect& R) override { F.InvalidateRect(R); }
        void Update() override { F.Update(); }
        void UpdatePointerShape() override { F.UpdatePointerShape(); }
        TControl* CaptureControl() const override;
        void SetCaptureControl(TControl* C) override;
        void ControlDestroying(TControl* C) override;
        void AccessibleChanged() override { F.PublishAccessible(); }

      private:
        TForm& F;
    };

    void CreateHandle();
    // Tells the window the described controls, unless the form's key focus tells its own areas.
    void PublishAccessible();
    void CenterOnScreen();
    void SetVisibleFlag(bool Value) override;
    void PaintInvalid(); // into the buffer only
    void PaintControls(TWinControl& Container, TPoint Origin, const TRect& Clip);
    void ScaleForResolution();
    void MouseEvent(const TBackendEvent& Event);

    TControlsHost FControlHost{*this};
    TFormBorderStyle FBorderStyle = bsSizeable;
    TFormStyle FFormStyle = fsNormal;
    TPosition FPosition = poDesigned;
    AnsiString FCaption;
    TFont FFont;
    int FPixelsPerInch = 96, FTextHeight = 13;
    bool FDoubleBuffered = false;
    TModalResult FModalResult = mrNone;
    bool FModal = false, FInputEnabled = true;
    TNativeWindow FHandle = 0;
    TPixelBuffer FBuffer;
    TRect FInvalid;
    TCursor FShownCursor = crDefault;
    bool FShapeSet = false;
    // Double-click detection: the last press of each button.
    int FLastButton = 0;
    std::int64_t FLastPressTime = 0;
    TPoint FLastPressPos;
    std::unique_ptr<TFormKeys> FKeyFocus;
    std::vector<TControl*> FDescribed; // what each published item stands for
};

// The form's own settings, as the root object of a layout sets them.
const TPropertyTable& FormProperties();

// The form a control lies on (the control itself for a form), or nullptr.
TForm* GetParentForm(const TControl* C);
