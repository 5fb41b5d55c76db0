#pragma once
// The label.

#include "vcl/Controls.h"

// A windowless text. With AutoSize (the default) it takes the size of its text in its form's font; it is
// not transparent, so it fills its rectangle with its parent's colour first.
class TLabel : public TGraphicControl {
  public:
    explicit TLabel(TComponent* AOwner);
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Sizes the label to its text, when AutoSize is on.
    void AdjustBounds();
    void FontChanged() override;
    bool Describe(TAccessibleItem& Item) const override {
        Item.Role = TAccessibleRole::Label;
        Item.Name = FCaption;
        return true;
    }

  protected:
    void Paint(TCanvas& Canvas) override;

  private:
    AnsiString FCaption;
    bool FAutoSize = true, FTransparent = false;
};

TPropertyTable LabelProperties();
