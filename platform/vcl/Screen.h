#pragma once
// The screen: the program's forms, the screen-wide pointer and the display's measures.

#include "vcl/Form.h"

#include <vector>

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
    void InsertForm(TForm* F) { FForms.push_back(F); }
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

extern TScreen* Screen;
