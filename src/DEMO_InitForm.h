#pragma once
// The progress window shown while a package is copied.

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TInitForm : public TForm {
  public:
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;

    // Not shown yet; the bar runs from 0 to Max.
    TInitForm(TComponent* AOwner, int Max);
};
