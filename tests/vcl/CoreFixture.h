#pragma once
// A headless back end per test, and a form laid out like the launcher window (three hot areas over a plain
// button-face background, so the looks can be checked pixel by pixel).

#include "HoverBevel.h"
#include "vcl/Forms.h"
#include "vcl/backend/headless/Headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

constexpr std::uint32_t Face = 0xC0C0C0, Shadow = 0x808080, Highlight = 0xFFFFFF;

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
                    Method("HoverBevel1Click", this, &THoverForm::Click),
                    Method("HoverBevel5Click", this, &THoverForm::Click),
                    Method("HoverBevel0Click", this, &THoverForm::Click)});
    }
    void FormCreate(TObject*) {
        ++Creates;
        SetDoubleBuffered(true);
    }
    void Click(TObject* Sender) {
        auto* B = static_cast<THoverBevel*>(Sender);
        Clicks.push_back({B, {B->Shape(), B->Style()}});
        if (OnAnyClick) OnAnyClick(Sender);
    }
};

class CoreTest : public ::testing::Test {
  protected:
    THeadlessBackend* H = nullptr;

    void SetUp() override {
        auto B = std::make_unique<THeadlessBackend>();
        H = B.get();
        SetBackend(std::move(B));
        Application->Initialize();
        Screen->SetCursor(crDefault);
    }
    void TearDown() override {
        Application->Initialize();
        SetBackend(nullptr);
    }

    // Moves the pointer to a point of the form's client area and lets the program handle it all.
    void MoveTo(TForm* F, int X, int Y) {
        H->MovePointer(F->Left() + X, F->Top() + Y);
        Application->Settle();
    }
    void Press(int Button = 1) {
        H->PressButton(Button);
        Application->Settle();
    }
    void Release(int Button = 1) {
        H->ReleaseButton(Button);
        Application->Settle();
    }
    void Advance(int Ms) {
        H->Advance(Ms);
        Application->Settle();
    }
    static std::pair<TBevelShape, TBevelStyle> Look(const TBevel* B) { return {B->Shape(), B->Style()}; }
};

inline const std::pair<TBevelShape, TBevelStyle> AtRest{bsSpacer, bsLowered};
inline const std::pair<TBevelShape, TBevelStyle> Hover{bsBox, bsRaised};
inline const std::pair<TBevelShape, TBevelStyle> Pressed{bsFrame, bsLowered};

// The hover form shown and settled, as the launcher window is during its modal run.
class HoverFormTest : public CoreTest {
  protected:
    std::unique_ptr<THoverForm> F;

    void SetUp() override {
        CoreTest::SetUp();
        F = std::make_unique<THoverForm>(nullptr);
        F->Show();
        Application->Settle();
    }
    void TearDown() override {
        F.reset();
        CoreTest::TearDown();
    }
};
