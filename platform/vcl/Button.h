#pragma once
// The push button.

#include "vcl/Controls.h"

// A windowless push button: raised, sunken while pressed, clicks on the release inside it.
class TButton : public TGraphicControl {
  public:
    explicit TButton(TComponent* AOwner);
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    TNotifyEvent OnClick;
    void WndProc(TMessage& Message) override;
    bool Describe(TAccessibleItem& Item) const override {
        Item.Name = FCaption;
        return true;
    }
    void AccessiblePress() override { Click(); }

  protected:
    void Paint(TCanvas& Canvas) override;
    void Click() override;

  private:
    AnsiString FCaption;
    bool FDefault = false, FDown = false;
};

TPropertyTable ButtonProperties();
