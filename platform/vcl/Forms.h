#pragma once
// Forms (the only controls with a native window), the application and the screen.

#include "vcl/Binding.h"
#include "vcl/Controls.h"
#include "vcl/backend/Backend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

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
};

#ifndef MB_OK
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
#endif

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

    // Toolkit internals, used by controls, the application and the modal run.
    void InvalidateRect(const TRect& R); // client coordinates
    void Invalidate() override { InvalidateRect(ClientRect()); }
    bool PaintPending() const { return FHandle != 0 && Visible() && !FInvalid.IsEmpty(); }
    void DispatchEvent(const TBackendEvent& Event);
    // The form's composed pixels (what the last paint drew).
    const TPixelBuffer& Pixels() const { return FBuffer; }
    void UpdatePointerShape();
    void SetKeyFocus(std::unique_ptr<TFormKeys> Value);
    TFormKeys* KeyFocus() const { return FKeyFocus.get(); }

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

  private:
    friend class TApplication;
    void CreateHandle();
    void CenterOnScreen();
    void SetVisibleFlag(bool Value) override;
    void PaintInvalid(); // into the buffer only
    void PaintControls(TWinControl& Container, TPoint Origin, const TRect& Clip);
    void ScaleForResolution();
    void MouseEvent(const TBackendEvent& Event);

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
};

class TApplication {
  public:
    // Resets the application's state for a new run: hints on (500 ms pause, 2500 ms display), no terminate
    // request, no hover or capture.
    void Initialize();
    // The program file's name without folder, cut at the first "." and lower case after the first character.
    AnsiString Title() const;

    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    int HintPause() const { return FHintPause; }
    void SetHintPause(int Value) { FHintPause = Value; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int Value) { FHintHidePause = Value; }

    bool Terminated() const { return FTerminated; }
    void Terminate() { FTerminated = true; }
    // For work that takes no messages (a copy): whether the program was asked to stop, without handling any
    // input. Once true, Terminated() is true as well.
    bool StopRequested();

    // A modal message box with one OK button; Flags may hold MB_ICONSTOP. Returns IDOK. Opening it cancels
    // pointer capture and hides a showing hint.
    int MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags = MB_OK);
    // The general error display: the message (with "." appended when its last byte is above "."), the title
    // as caption, the stop icon.
    void HandleException(const std::exception& E);
    void ShowException(const std::exception& E) { HandleException(E); }
    // Takes and dispatches every pending event, paints what is invalid, and returns.
    void ProcessMessages();

    // Toolkit internals: one turn of a modal loop, the idle step, timers, the hint display.
    void HandleMessage();
    // Handles everything that is ready (events, paints, the idle step, due timers) without waiting.
    void Settle();
    void Idle();
    void CancelCapture();
    void CancelHint();
    void HintMouseMove(TControl* Under);
    void ControlDestroying(TControl* C);
    TControl* CaptureControl() const { return FCaptureControl; }
    void SetCaptureControl(TControl* C);
    TControl* MouseControl() const { return FMouseControl; }
    bool PaintPending() const;
    bool HintShowing() const;
    using TTimerId = unsigned;
    TTimerId SetTimer(int Milliseconds, std::function<void()> Fired);
    void KillTimer(TTimerId& Id);

  private:
    bool ProcessOne();
    void DispatchOne(const TBackendEvent& Event);
    bool FireTimer();
    std::int64_t NextDeadline() const;
    void PaintAll();
    void ShowHintNow();
    void HideHintWindow();
    void DropHintWindow();
    void HintTimerFired();
    bool HintStillWanted() const;

    bool FShowHint = true, FTerminated = false;
    int FHintPause = 500, FHintHidePause = 2500;
    TControl* FCaptureControl = nullptr;
    TControl* FMouseControl = nullptr;
    struct TTimer {
        TTimerId Id;
        std::int64_t Due;
        std::function<void()> Fired;
    };
    std::vector<TTimer> FTimers;
    TTimerId FNextTimer = 1;
    // The hint display.
    TControl* FHintControl = nullptr;
    TRect FHintRect;          // the hint control's rectangle on the screen
    bool FHintActive = false; // a hint was shown since the pointer came onto a place with hints
    bool FHintShowing = false;
    TTimerId FHintTimer = 0;
    class THintWindow* FHintWindow = nullptr;
};

class TScreen {
  public:
    // The screen-wide pointer; anything but crDefault wins over every control's pointer, at once, on every
    // window of the program.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    int Width() const;
    int Height() const;
    int PixelsPerInch() const;

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TForm* Forms(int Index) const { return FForms[Index]; }
    TForm* FindForm(TNativeWindow W) const;
    int IndexOf(const TForm* F) const;
    void AddForm(TForm* F) { FForms.push_back(F); }
    void RemoveForm(TForm* F);

  private:
    TCursor FCursor = crDefault;
    std::vector<TForm*> FForms;
};

// While a modal window runs, the program's other windows take no input (the modal run and message boxes).
class TDisabledWindows {
  public:
    explicit TDisabledWindows(TForm* Except);
    ~TDisabledWindows();
    TDisabledWindows(const TDisabledWindows&) = delete;
    TDisabledWindows& operator=(const TDisabledWindows&) = delete;

  private:
    std::vector<TForm*> FForms;
};

extern TApplication* Application;
extern TScreen* Screen;

// The plain message box: the text unchanged, the application title as caption, no icon, one OK button.
void ShowPlainMessage(const AnsiString& Text);
// The text the general error display shows for a message: "." appended when the message is not empty and
// its last byte, unsigned, is above "." (0x2E).
AnsiString ErrorDisplayText(const AnsiString& Message);
// The title rule for a program path.
AnsiString TitleFromPath(const AnsiString& Path);
// Runs the program's body with the last-resort handler around it: an error that escapes the body is shown in
// a message box and the result is 1; otherwise 0.
int RunProgram(const std::function<void()>& Body);
