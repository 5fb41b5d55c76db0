#pragma once
// The panel.

#include "vcl/Controls.h"

#include <cstdint>

enum TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised };

// A container that paints its colour and a one-pixel raised bevel; it has no native window.
class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* AOwner);
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);

  protected:
    void Paint(TCanvas& Canvas) override;

  private:
    AnsiString FCaption;
    TPanelBevel FBevelOuter = bvRaised;
};

TPropertyTable PanelProperties();
