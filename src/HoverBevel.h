#pragma once
// A windowless hot area: nothing at rest, a raised box under the pointer, a sunken frame while the left
// button is down on it. OnClick fires on the press, after the pressed look is set.

#include "vcl/ExtCtrls.h"

class THoverBevel : public TBevel {
  public:
    explicit THoverBevel(TComponent* AOwner);
    TNotifyEvent OnClick;
    void WndProc(TMessage& Message) override;
};

// Makes THoverBevel known to the layout reader.
void RegisterHoverBevel();
