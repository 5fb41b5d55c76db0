#pragma once
// Keyboard access to a form's windowless push areas. Tab, Shift+Tab and the arrow keys move a focus through
// them in reading order, wrapping around; Enter and Space press the focused area, Esc the cancel area.
// Nothing is focused until the first key that moves the focus, so a pointer user never sees a mark.
//
// The areas hear of it by message: CM_FOCUSMARK (WParam 1: it has the focus, 0: it lost it), CM_KEYPRESS
// (a key pressed it: the pressed look, then the click) and, a moment later, CM_KEYRELEASE (the press is
// over; WParam 1 when the pointer is on the area). The form's window learns the areas for screen readers.

#include "vcl/Forms.h"

#include <vector>

constexpr unsigned CM_FOCUSMARK = 0xB040;
constexpr unsigned CM_KEYPRESS = 0xB041;
constexpr unsigned CM_KEYRELEASE = 0xB042;

class TKeyFocus final : public TFormKeys {
  public:
    // Areas in any order (they are taken in reading order: top, then left); Cancel is the one Esc presses.
    TKeyFocus(TForm& Form, std::vector<TControl*> Areas, TControl* Cancel);
    ~TKeyFocus() override;
    TKeyFocus(const TKeyFocus&) = delete;
    TKeyFocus& operator=(const TKeyFocus&) = delete;

    // A key of the form: true when it was one of these keys. While another of the program's windows shows
    // (a progress window, a message box) keys do nothing here.
    bool KeyDown(unsigned KeyCode, bool Shift) override;
    TControl* Focused() const { return FFocused < 0 ? nullptr : FAreas[FFocused]; }
    // Tells the form's window the areas and the focus.
    void HandleCreated() override { Publish(); }
    // A screen reader's press: what Enter does on that area, under the same conditions.
    void PressItem(int Index) override;
    // How long a key press shows the pressed look.
    static constexpr int PressTime = 150;

  private:
    void Publish();
    bool TakesKeys() const;
    void Move(int Step);
    void Press(TControl* Area);
    void Release();

    TForm& FForm;
    std::vector<TControl*> FAreas;
    TControl* FCancel;
    int FFocused = -1;
    TControl* FPressed = nullptr;
    unsigned FReleaseTimer = 0;
};
