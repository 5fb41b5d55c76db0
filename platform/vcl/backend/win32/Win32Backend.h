#pragma once
// The Windows back end: every toolkit window is a borderless top-level window painted from a DIB section that
// keeps what the toolkit presented last, so that WM_PAINT needs no help from the toolkit. A hidden
// application window owns the others: it carries the title and the program's one taskbar button.

#include "Win32Text.h"
#include "vcl/backend/AccessibleTree.h"
#include "vcl/backend/Backend.h"
#include "win32/Win32.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

// Has the system tell the program the screen's own resolution instead of scaling its windows
// (Win32Screen.cpp).
void BecomeDpiAware();

class TWin32Backend final : public TBackend {
  public:
    TWin32Backend(); // raises Exception with one sentence when the window class cannot be registered
    ~TWin32Backend() override;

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
    int DoubleClickTime() override;
    TSize DoubleClickSize() override;

    TSize ScreenSize() override;
    int PixelsPerInch() override;
    std::uint32_t SystemColor(int Index) override;
    TFontSpec SystemFont(TSystemFont Kind) override;

    bool WaitEvent(TBackendEvent& Event, std::int64_t Deadline) override;
    bool EventPending() override;
    bool StopRequested() override;
    void DiscardInput() override;

    TSize MeasureText(const TFontSpec& Font, const std::string& Text) override;
    void DrawString(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                    std::uint32_t Rgb, const std::string& Text) override;

    std::int64_t Now() override;

    bool NativeMessageBox(const std::string& Text, const std::string& Caption, unsigned Icon,
                          TNativeWindow Owner) override;
    void SetAccessibleItems(TNativeWindow W, std::vector<TAccessibleItem> Items, int Focused) override;

  private:
    struct TWin {
        TWindowKind Kind = TWindowKind::Normal;
        HBITMAP Surface = nullptr; // the DIB section with the presented pixels
        void* Bits = nullptr;      // its rows, top-down, 0x00RRGGBB
        int Width = 0, Height = 0;
        bool Presented = false; // the surface is whole: WM_PAINT is answered from it
        HCURSOR Cursor = nullptr;
    };

    static LRESULT CALLBACK WindowProc(HWND H, UINT Msg, WPARAM WParam, LPARAM LParam);
    LRESULT Handle(HWND H, UINT Msg, WPARAM WParam, LPARAM LParam);

    // Windows (Win32Windows.cpp).
    TWin* Find(HWND H);
    HWND FrontWindow();
    void PaintFromSurface(HWND H, TWin& Win);
    void FreeSurface(TWin& Win);
    void UpdateApplicationWindow(bool Showing = false);

    // Events (Win32Input.cpp).
    void Post(TBackendEvent::TKind Kind, HWND H);
    bool Pump(); // dispatches the waiting messages until one of them gives an event; false when none does
    HCURSOR CursorFor(TCursor Shape);

    // Accessibility (Win32Access.cpp): the answer to WM_GETOBJECT for the client area, from the tree of what
    // readers are shown. A reader's object may outlive its window, and this back end: it asks the live back
    // end's tree.
    friend class TWin32Accessible;
    LRESULT AccessibleObject(HWND H, WPARAM WParam);
    void ServeReaders();
    TAccessibleTree FTree;
    // A screen reader's press of item WParam, posted by the accessible object so that it runs from the
    // message loop, as a click does, after the reader's call has returned.
    static constexpr UINT WmAccessiblePress = WM_APP + 1;
    static TWin32Backend* FLive;

    HINSTANCE FInstance = nullptr;
    HWND FApplication = nullptr;
    std::map<HWND, TWin> FWindows;
    std::deque<TBackendEvent> FQueue;
    bool FQuit = false;
    bool FSessionEnding = false;   // asked whether the session may end, and not told that it goes on
    std::int64_t FStopChecked = 0; // when StopRequested last looked at the sent messages
    HWND FCapture = nullptr;
    TWin32Text FText;
};
