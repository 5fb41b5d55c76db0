#pragma once
// The hint's pop-up: topmost, takes no focus, the text on the tooltip colours inside a one-pixel raised edge.

#include "vcl/backend/Backend.h"

class THintWindow {
  public:
    explicit THintWindow(TBackend& Backend) : FBackend(Backend) {}
    ~THintWindow();
    THintWindow(const THintWindow&) = delete;
    THintWindow& operator=(const THintWindow&) = delete;

    // Shows Text below the pointer's image at Pointer (screen coordinates), kept on the screen.
    void Show(const AnsiString& Text, TPoint Pointer);
    void Hide();

  private:
    TBackend& FBackend;
    TNativeWindow FHandle = 0;
    TPixelBuffer FBuffer;
};
