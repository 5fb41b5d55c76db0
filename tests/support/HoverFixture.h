#pragma once
// A form laid out like the launcher window (three hot areas over a plain button-face background, so the looks
// can be checked pixel by pixel), on the headless back end.

#include "CoreFixture.h"
#include "HoverBevel.h"

#include <functional>
#include <vector>

class THoverForm : public TForm {
  public:
    THoverBevel* HoverBevel1 = nullptr;
    THoverBevel* HoverBevel5 = nullptr;
    THoverBevel* HoverBevel0 = nullptr;
    int Creates = 0;
    std::vector<std::pair<TComponent*, std::pair<TBevelShape, TBevelStyle>>> Clicks; // sender, look then
    std::function<void(TObject*)> OnAnyClick;

    explicit THoverForm(TComponent* AOwner) : TForm(AOwner) {
        LoadLayout("HoverForm",
                   {Field("HoverBevel1", HoverBevel1), Field("HoverBevel5", HoverBevel5),
                    Field("HoverBevel0", HoverBevel0), Method("FormCreate", this, &THoverForm::FormCreate),
                    Method("HoverBevel1Click", this, &THoverForm::BevelClick),
                    Method("HoverBevel5Click", this, &THoverForm::BevelClick),
                    Method("HoverBevel0Click", this, &THoverForm::BevelClick)});
    }
    void FormCreate(TObject*) {
        ++Creates;
        SetDoubleBuffered(true);
    }
    void BevelClick(TObject* Sender) {
        auto* B = static_cast<THoverBevel*>(Sender);
        Clicks.push_back({B, {B->Shape(), B->Style()}});
        if (OnAnyClick) OnAnyClick(Sender);
    }
};

class HoverTest : public CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        RegisterHoverBevel();
    }
    static std::pair<TBevelShape, TBevelStyle> Look(const TBevel* B) { return {B->Shape(), B->Style()}; }
};

inline const std::pair<TBevelShape, TBevelStyle> AtRest{bsSpacer, bsLowered};
inline const std::pair<TBevelShape, TBevelStyle> Hover{bsBox, bsRaised};
inline const std::pair<TBevelShape, TBevelStyle> Pressed{bsFrame, bsLowered};

// The hover form shown and settled, as the launcher window is during its modal run.
class HoverFormTest : public HoverTest {
  protected:
    std::unique_ptr<THoverForm> F;

    void SetUp() override {
        HoverTest::SetUp();
        F = std::make_unique<THoverForm>(nullptr);
        F->Show();
        Settle();
    }
    void TearDown() override {
        F.reset();
        HoverTest::TearDown();
    }
};
