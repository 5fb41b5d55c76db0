#pragma once
// The progress bar.

#include "vcl/Controls.h"

#include <cstdint>

// A windowless progress bar over the full signed 32-bit range. Its position stays within Min..Max. A change
// of position that changes the drawn bar is painted and presented at once, since a copy loop turns no
// message loop; one that leaves the drawn bar as it is draws nothing.
class TProgressBar : public TGraphicControl {
  public:
    explicit TProgressBar(TComponent* AOwner);
    std::int32_t Min() const { return FMin; }
    std::int32_t Max() const { return FMax; }
    std::int32_t Position() const { return FPosition; }
    // Raise EInvalidOperation "TProgressBar property out of range" when Max would fall below Min.
    void SetMin(std::int32_t Value) { SetParams(Value, FMax); }
    void SetMax(std::int32_t Value) { SetParams(FMin, Value); }
    void SetParams(std::int32_t AMin, std::int32_t AMax);
    void SetPosition(std::int32_t Value);
    // The width in pixels of the filled part for the current values.
    int FilledWidth() const;
    bool Describe(TAccessibleItem& Item) const override {
        Item.Role = TAccessibleRole::ProgressBar;
        Item.Min = FMin;
        Item.Max = FMax;
        Item.Position = FPosition;
        return true;
    }

  protected:
    void Paint(TCanvas& Canvas) override;

  private:
    void Changed(int OldFilled);
    std::int32_t FMin = 0, FMax = 100, FPosition = 0;
};

TPropertyTable ProgressBarProperties();
