#pragma once
// A windowless hot area: nothing at rest, a raised box under the pointer, a sunken frame while the left
// button is down on it. OnClick fires on the press, after the pressed look is set. A key can press it too
// (KeyFocus.h); while it has the keyboard focus it shows the dotted focus rectangle.

#include "vcl/ExtCtrls.h"

class THoverBevel : public TBevel {
  public:
    explicit THoverBevel(TComponent* AOwner);
    TNotifyEvent OnClick;
    void WndProc(TMessage& Message) override;
    bool FocusMark() const { return FFocusMark; }

  protected:
    void Paint(TCanvas& Canvas) override;

  private:
    bool FFocusMark = false;
};

// Makes THoverBevel known to the layout reader.
void RegisterHoverBevel();
