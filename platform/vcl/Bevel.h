#pragma once
// The bevel.

#include "vcl/Controls.h"
#include "vcl/Painter.h"

// A windowless bevel. Its writers store a changed value and invalidate; painting happens at the form's next
// paint, through the painter (Painter.h).
class TBevel : public TGraphicControl {
  public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

  protected:
    void Paint(TCanvas& Canvas) override;

  private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// TBevel's published properties, for classes that extend it.
TPropertyTable BevelProperties();
