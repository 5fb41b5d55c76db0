#pragma once
// The X11 back end: every toolkit window is a top-level X window without subwindows, painted from a
// server-side copy (a pixmap) of what the toolkit presented last, so that exposures need no help from the
// toolkit.

#include "X11Text.h"
#include "vcl/backend/AccessibleTree.h"
#include "vcl/backend/Backend.h"

#include <bitset>
#include <csignal>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
struct _XGC;
class TX11Access;

namespace x11 {
// What the signal handler and Xlib's error hooks share with the back end: they cannot reach the back end's
// object, so this is the process's one copy (X11Signals.cpp).
struct TShared {
    int SignalPipe[2] = {-1, -1}; // written by the signal handler, polled by the event wait
    volatile std::sig_atomic_t SignalSeen = 0;
    bool DisplayLost = false; // the connection is gone: nothing more may be asked of it
};
extern TShared Shared;
} // namespace x11

class TX11Backend final : public TBackend {
  public:
    TX11Backend(); // opens the display named by DISPLAY; raises Exception with one sentence when it cannot
    ~TX11Backend() override;

    TNativeWindow CreateNativeWindow(TWindowKind Kind, const TRect& Bounds, const std::string& Caption,
                                     TNativeWindow Owner) override;
    void DestroyWindow(TNativeWindow W) override;
    void ShowWindow(TNativeWindow W, bool Visible) override;
    void MoveWindow(TNativeWindow W, const TRect& Bounds) override;
    void ActivateWindow(TNativeWindow W) override;
    TNativeWindow ActiveWindow() override;
    void SetApplicationTitle(const std::string& Title) override;
    void EnableWindow(TNativeWindow W, bool Enabled) override;

    void Present(TNativeWindow W, const TPixelBuffer& Pixels, const TRect& Region) override;

    void SetPointerShape(TNativeWindow W, TCursor Shape) override;
    void SetCapture(TNativeWindow W) override;
    void ReleaseCapture() override;
    TPoint PointerPos() override;
    TPoint PointerPosIn(TNativeWindow W) override;
    TNativeWindow WindowUnderPointer() override;
    int PointerHeight() override;

    TSize ScreenSize() override;
    void AskPrimaryMonitor() override { AskMonitors(); }
    TRect PrimaryMonitor() override;
    int PixelsPerInch() override { return FPixelsPerInch; }

    bool WaitEvent(TBackendEvent& Event, std::int64_t Deadline) override;
    bool EventPending() override;
    bool StopRequested() override;
    void DiscardInput() override;

    TSize MeasureText(const TFontSpec& Font, const std::string& Text) override;
    void DrawString(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                    std::uint32_t Rgb, const std::string& Text) override;

    std::int64_t Now() override;

    void SetAccessibleItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused) override;

    // The server sends a held key's repeats without releases between them: asked for, with the keyboard
    // extension, once the first window's first frame is out.
    bool DetectableRepeat() const { return FDetectableRepeat; }

  private:
    struct TWin {
        TWindowKind Kind = TWindowKind::Normal;
        TNativeWindow Owner = 0;
        std::string Caption;
        TRect Bounds;
        bool Mapped = false;
        bool Enabled = true;
        bool FocusOnMap = false;
        unsigned long Image = 0; // the pixmap that keeps the presented pixels
        int ImageWidth = 0, ImageHeight = 0;
        bool Presented = false;    // the copy is whole: exposures are answered from it
        bool ShapePending = false; // a pointer shape was asked for before the first frame: this one
        TCursor PendingShape = 0;
        // Where the pointer is, from the server's crossing events. A window shown under a pointer that is
        // not on the X screen at all (XWayland: over a Wayland window) is entered all the same; the pointer
        // counts as over it once it has moved or pressed there since the window was shown, or crossed its
        // edge at a place other than where the first crossing found it.
        bool PointerIn = false;
        bool PointerSeen = false;
        std::optional<TPoint> RestPlace; // the root place of the first crossing since the window was shown
        // The pointer in client coordinates, from the last event of the window that told it: the server
        // measures it from where the window really is, which a window manager decides.
        TPoint PointerAt;
        // The window manager's frame around it (a child of the root), whose moves are the window's: a program
        // that moves the frame itself tells the window nothing.
        unsigned long Frame = 0;
        // What the toolkit tells screen readers, kept here until they are looked for.
        std::vector<TAccessibleItem> Items;
        int Focused = -1;
    };

    enum TAtom {
        aWmProtocols,
        aWmDeleteWindow,
        aMotifHints,
        aNetWmState,
        aStateAbove,
        aStateSkipTaskbar,
        aStateSkipPager,
        aStateModal,
        aNetWmWindowType,
        aTypeNormal,
        aTypeDialog,
        aTypeTooltip,
        aNetWmName,
        aUtf8String,
        aNetActiveWindow,
        aNetWmPid,
        aAtomCount
    };

    // Windows (X11Windows.cpp).
    TWin* Find(TNativeWindow W);
    void SetNames(TNativeWindow W, const TWin& Win);
    void SetState(TNativeWindow W, const TWin& Win);
    void SetSizeHints(TNativeWindow W, const TRect& Bounds);
    bool WaitViewable(TNativeWindow W);
    void FrameOut(TNativeWindow W, TWin& Win);
    void RepairExposures(bool Sync);
    static int IsRepairableExpose(_XDisplay* D, union _XEvent* E, char* Self);
    void AllocImage(TNativeWindow W, TWin& Win);
    void FreeImage(TWin& Win);
    void PutImage(TNativeWindow W, TWin& Win, const TRect& Region);
    void ChooseVisual();
    int MapState(TNativeWindow W); // IsViewable and the like, or -1 when the server did not answer
    TNativeWindow MainWindow();
    // The title rule: the main window is named with the application title.
    const std::string& WindowName(const TWin& Win) const;
    bool HasFocus(TNativeWindow W, const TWin& Win);
    void PassFocusOn(TNativeWindow Owner);
    void Reparented(TNativeWindow W, unsigned long Parent);
    TNativeWindow FramedBy(unsigned long Frame);
    bool WindowMoved(TNativeWindow W, TBackendEvent& Event);
    TPoint ScreenOrigin(TNativeWindow W); // where the window really is

    // Extensions, asked with their own requests (X11Extensions.cpp): no library of theirs is loaded.
    enum TExtension { eRandr, eXinerama, eXfixes, eExtensionCount };
    struct TExtensionInfo {
        bool Asked = false;
        int Opcode = 0; // 0: the server does not have it
        unsigned Major = 0, Minor = 0;
    };
    const TExtensionInfo& Extension(TExtension E);
    // A reply that is read when it comes, while the program goes on: the primary monitor is asked for before
    // the first window is made, and its answer is there when the window is centred.
    struct TLateReply;
    struct TLateReplyFree {
        void operator()(TLateReply* R) const;
    };
    using TLateReplyPtr = std::unique_ptr<TLateReply, TLateReplyFree>;
    TLateReplyPtr ExpectReply(); // for the request just queued
    bool AwaitReply(TLateReply& R);
    void AskRandr();
    void AskAtoms();
    void TakeAtoms();
    void AskMonitors(); // RANDR's version and monitor list
    bool RandrPrimary(TRect& Monitor);
    bool XineramaFirst(TRect& Monitor);

    // Events (X11Input.cpp).
    bool Translate(void* XEvent, TBackendEvent& Event);
    bool TakeSignal();
    void ServeAccess(bool MayStart); // the accessibility bus: joined after the first frame, then answered
    int AccessFd(short& Events, std::int64_t& Deadline) const; // what the bus waits for, and until when
    std::string RootProperty(const char* Name);                // a text property of the root window, or empty
    // Keys go to the screen readers' key listeners first (X11Access.cpp): a press waits for their answer, and
    // what comes after it waits behind it, until it is known whether a listener consumed it.
    std::uint32_t AskKeyListeners(void* XEvent, bool Press); // the question's serial, or 0: act at once
    int KeyVerdict(std::uint32_t Question);                  // 1 consumed, 0 act on it, -1 not known yet
    void DropKeyQuestion(std::uint32_t Question);
    void ReleaseHeld(); // what is no longer held back goes to the queue
    bool KeyEvent(void* XEvent, TBackendEvent& Event);
    void ForgetReleasedKeys();
    static _XDisplay* OpenDisplay();
    bool TakeUpKeyboardExtension();
    void SetUpKeyboard();
    void FocusModalWindow();
    TNativeWindow OurTopLevel(unsigned long XWindow);
    unsigned long CursorFor(TCursor Shape);

    _XDisplay* FDisplay = nullptr;
    int FScreen = 0;
    unsigned long FRoot = 0;
    // The visual the windows are made with: the screen's own when it shows true colour, else a true-colour
    // one of the screen's (an 8-bit screen offers one beside its palette).
    void* FVisual = nullptr; // Xlib's Visual, whose type has no name that could be declared here
    int FDepth = 0;
    unsigned long FColormap = 0;
    bool FOwnColormap = false;
    unsigned long FAtoms[aAtomCount] = {};
    _XGC* FCopyGC = nullptr;              // copies without GraphicsExpose and NoExpose events
    TNativeWindow FViewableAfterShow = 0; // the window ShowWindow just saw viewable
    std::map<TNativeWindow, TWin> FWindows;
    std::map<unsigned, unsigned long> FCursors; // by X cursor-font glyph
    std::deque<TBackendEvent> FQueue;           // translated, not yet taken
    struct THeld {
        TBackendEvent Event;
        std::uint32_t Question = 0; // a key the listeners were asked about
        std::int64_t Until = 0;     // when it is acted on without their answer
    };
    std::deque<THeld> FHeld;        // translated, behind a key whose answer is awaited
    std::uint32_t FKeyQuestion = 0; // asked by KeyEvent for the press just translated
    bool FLostReported = false;
    std::int64_t FConnectionChecked = 0;
    std::int64_t FAccessServed = 0; // during a copy: when the bus was last served
    unsigned FStopQuestions = 0;
    std::string FTitle;
    bool FTitleSet = false;
    TNativeWindow FCapture = 0;
    TNativeWindow FLastActive = 0;
    TExtensionInfo FExtensions[eExtensionCount];
    TLateReplyPtr FRandrQuery, FRandrVersion, FMonitorList;
    std::vector<TLateReplyPtr> FAtomQuestions; // in the order of TAtom, until taken
    std::bitset<256> FKeysDown;     // by key code: a press of a key already down is the key repeating
    bool FKeyboardSetUp = false;    // detectable auto-repeat asked for (after the first frame)
    bool FDetectableRepeat = false; // the server sends no release before each repeated press
    int FPixelsPerInch = 96;
    TX11Text FText;
    // What screen readers are shown, and how they are served: made once the first frame is out, if the
    // toolkit has told accessible items by then.
    std::unique_ptr<TAccessibleTree> FTree;
    std::unique_ptr<TX11Access> FAccess;
};
