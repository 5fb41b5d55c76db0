#pragma once
// What a form asks of the program it runs in: the window system, the pointer capture, the hint display, the
// list of forms, the error display and the turns of a modal run. The application is the one form host; forms
// reach it through TFormHost::Current(), so that they know nothing of the application itself.

#include "vcl/Types.h"

#include <exception>

class TBackend;
class TControl;
class TForm;

class TFormHost {
  public:
    static TFormHost& Current();

    virtual TBackend& Backend() = 0;
    virtual TControl* CaptureControl() const = 0;
    virtual void SetCaptureControl(TControl* C) = 0;
    virtual void CancelCapture() = 0;
    virtual void CancelHint() = 0;
    // Each pointer move over a form, with the control under the pointer (the form when none).
    virtual void HintMouseMove(TControl* Under) = 0;
    virtual void ControlDestroying(TControl* C) = 0;
    virtual void FormCreated(TForm* F) = 0;
    virtual void FormDestroying(TForm* F) = 0;
    // The screen-wide pointer (crDefault when none is set).
    virtual TCursor ScreenCursor() const = 0;
    virtual void HandleException(const std::exception& E) = 0;
    // A modal run of F: the other windows take no input until the matching LeaveModal, and the screen-wide
    // pointer is put aside unless KeepPointer (a message box keeps the busy pointer over the windows it
    // blocks); in between, HandleMessage runs its turns.
    virtual void EnterModal(TForm* F, bool KeepPointer) = 0;
    virtual void LeaveModal() = 0;
    virtual void HandleMessage() = 0;
    virtual bool Terminated() const = 0;

  protected:
    TFormHost(); // becomes the current host
    ~TFormHost();
};
