#pragma once
// The narrow interface between the toolkit and a window system. The toolkit composes every window into a
// pixel buffer and decides everything else (routing, capture, hover, hints, timers, double clicks); a back
// end only owns native windows, presents pixels, reports input and measures and draws text.

#include "vcl/Graphics.h"
#include "vcl/Types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using TNativeWindow = std::uintptr_t; // 0 is no window

enum class TWindowKind {
    Normal,    // the program's ordinary windows (the borderless launcher window)
    StayOnTop, // borderless, above other windows, off the taskbar (the progress window)
    Hint,      // a tooltip: topmost, takes no focus, off the taskbar
    Dialog,    // a message box: owned by the program, blocks input to its other windows
};

struct TBackendEvent {
    enum TKind {
        None,
        Expose,      // Rect of Window must be presented again
        PointerMove, // Pos in client coordinates of Window
        ButtonDown,  // Button 1 left, 2 middle, 3 right
        ButtonUp,
        Key, // KeyCode: a Windows virtual-key code (VK_RETURN 13, VK_ESCAPE 27, ...), 0 for a key without one
        CloseRequest, // the window system asks Window to close
        Terminate,    // the session ends or the process was asked to stop (SIGTERM, SIGINT, SIGHUP)
        Activate,     // Window became the active window (or 0: none of ours is)
        Press,        // an assistive program pressed item Item of Window's accessible items
    };
    TKind Kind = None;
    TNativeWindow Window = 0;
    TPoint Pos;
    int Button = 0;
    unsigned KeyCode = 0;
    bool Shift = false;  // Key: a Shift key was held
    bool Repeat = false; // Key: the key was already down (held, and the system repeats it)
    int Item = 0;        // Press: its index in SetAccessibleItems' list
    TRect Rect;
    // When the input happened, in milliseconds of the window system's own clock (not Now()'s): only the
    // difference between two events' stamps counts, taken modulo 2^32, as Windows' and X's clocks wrap.
    std::uint32_t Time = 0;
};

// A windowless control as a screen reader is to see it: what it is, its name (a button's or a label's text)
// and place (client coordinates of its window), and a progress bar's range and position.
enum class TAccessibleRole : std::uint8_t { PushButton, Label, ProgressBar };
struct TAccessibleItem {
    std::string Name; // Windows-1250
    TRect Bounds;
    TAccessibleRole Role = TAccessibleRole::PushButton;
    std::int32_t Min = 0, Max = 0, Position = 0;
};

class TBackend : public TTextEngine {
  public:
    virtual ~TBackend() = default;

    // Windows. Bounds are in screen coordinates; the client area is the whole window (no frames).
    // Owner is the window a Dialog or StayOnTop window belongs to (0: the application).
    virtual TNativeWindow CreateNativeWindow(TWindowKind Kind, const TRect& Bounds,
                                             const std::string& Caption, TNativeWindow Owner) = 0;
    virtual void DestroyWindow(TNativeWindow W) = 0;
    virtual void ShowWindow(TNativeWindow W, bool Visible) = 0;
    virtual void MoveWindow(TNativeWindow W, const TRect& Bounds) = 0;
    virtual void ActivateWindow(TNativeWindow) {}
    virtual TNativeWindow ActiveWindow() = 0; // one of ours, or 0
    // The text of the program's one taskbar entry; empty hides the entry.
    virtual void SetApplicationTitle(const std::string&) {}
    // While a Dialog is shown, the program's other windows take no input.
    virtual void EnableWindow(TNativeWindow, bool) {}

    // Surfaces: show Region (client coordinates) of Pixels now, without waiting for the next event.
    virtual void Present(TNativeWindow W, const TPixelBuffer& Pixels, const TRect& Region) = 0;

    // Pointer.
    virtual void SetPointerShape(TNativeWindow W, TCursor Shape) = 0;
    virtual void SetCapture(TNativeWindow) {}
    virtual void ReleaseCapture() {}
    virtual TPoint PointerPos() = 0; // screen coordinates
    // In client coordinates of W, wherever W really is: a window manager may have put it elsewhere than
    // asked, or the user may have moved it.
    virtual TPoint PointerPosIn(TNativeWindow W) = 0;
    virtual TNativeWindow
    WindowUnderPointer() = 0; // one of ours, or 0 when none (or another program's) is there
    // The size of the pointer's image below its hot spot, for placing hints.
    virtual int PointerHeight() { return 20; }
    // A second press within this many milliseconds, and within a box of this size centred on the first, is a
    // double click.
    virtual int DoubleClickTime() { return 500; }
    virtual TSize DoubleClickSize() { return {4, 4}; }

    // Screen.
    virtual TSize ScreenSize() = 0;
    // The primary monitor in screen coordinates: windows are centred on it. Asked for ahead, PrimaryMonitor's
    // answer may already be there when it is wanted.
    virtual void AskPrimaryMonitor() {}
    virtual TRect PrimaryMonitor() {
        const TSize S = ScreenSize();
        return Bounds(0, 0, S.cx, S.cy);
    }
    virtual int PixelsPerInch() { return 96; }

    // The system's look: a colour by its Windows index (COLOR_BTNSHADOW 16, COLOR_BTNHIGHLIGHT 20,
    // COLOR_INFOTEXT 23, COLOR_INFOBK 24, ...) as 0x00RRGGBB. A window system without such settings keeps the
    // classic Windows scheme.
    virtual std::uint32_t SystemColor(int Index) { return ClassicSystemColor(Index); }

    // Events: wait for the next event until Deadline (a Now() value; negative: no deadline). False on
    // timeout. Waits without using the processor.
    virtual bool WaitEvent(TBackendEvent& Event, std::int64_t Deadline) = 0;
    // True when an event is ready now (the modal run's idle step runs only when none is).
    virtual bool EventPending() = 0;
    // Whether the program was asked to stop (a signal, a lost connection, the session ending), looking at
    // nothing else and dispatching no input: a long task asks this between its steps. Cheap enough for every
    // chunk of a copy. Once true, the next WaitEvent reports Terminate.
    virtual bool StopRequested() { return false; }
    // Drops the key presses and button presses that wait: input made while the program took none (a copy) is
    // not meant for what comes after. Moves, releases, exposures and stop requests stay.
    virtual void DiscardInput() {}

    // Text, 8-bit Windows-1250: MeasureText and DrawString of the text engine, one path for both.
    // The system's fonts for hints (the status font) and message boxes. Given in points, 8 where the system
    // names none, so they follow the resolution as Windows' own system fonts do.
    enum class TSystemFont { StatusFont, MessageFont };
    virtual TFontSpec SystemFont(TSystemFont) {
        return {"MS Sans Serif", -((8 * PixelsPerInch() + 36) / 72)};
    }

    // Clock: milliseconds from an arbitrary start, never going back.
    virtual std::int64_t Now() = 0;

    // Accessibility: the window's windowless controls (its push areas in reading order, or what a progress
    // window or a message box shows), and the index of the one with the keyboard focus (-1: none). Told again
    // whenever the focus moves; a move onto an item is announced. An assistive program's press of an item
    // comes back as a Press event.
    virtual void SetAccessibleItems(TNativeWindow /*W*/, std::vector<TAccessibleItem> /*Items*/,
                                    int /*Focused*/) {}

    // A native message box where the window system has one. Returns false when it has none and the toolkit
    // is to show its own. Icon: 0 none, 0x10 stop (MB_ICONSTOP). Owner: the active window, 0 when none of
    // ours is; the box comes over the program's front window all the same (the user must see it to answer
    // it).
    virtual bool NativeMessageBox(const std::string& /*Text*/, const std::string& /*Caption*/,
                                  unsigned /*Icon*/, TNativeWindow /*Owner*/) {
        return false;
    }
};

// The back end of this program, made by the factory file of the back-end library it links. Fails with one
// clear sentence (an exception carrying it) when the window system cannot be reached.
std::unique_ptr<TBackend> CreateBackend();
