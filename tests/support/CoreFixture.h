#pragma once
// A headless back end per test, driven the way the window system would drive the program.

#include "vcl/Forms.h"
#include "vcl/StandardClasses.h"
#include "vcl/backend/headless/Headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

// The classic scheme's button face, shadow and highlight.
constexpr std::uint32_t Face = 0xC0C0C0, Shadow = 0x808080, Highlight = 0xFFFFFF;

class CoreTest : public ::testing::Test {
  protected:
    THeadlessBackend* H = nullptr;

    void SetUp() override {
        auto B = std::make_unique<THeadlessBackend>();
        H = B.get();
        Application->Initialize(std::move(B));
        RegisterStandardClasses();
        Screen->SetCursor(crDefault);
    }
    void TearDown() override { Application->Initialize(nullptr); }

    // Lets the program handle everything that is ready: events, paints, the idle step and the timers that
    // are due, without waiting.
    void Settle() {
        for (;;) {
            Application->ProcessMessages();
            Application->Idle();
            if (!H->EventPending() && !Application->PaintPending()) break;
        }
        Application->ProcessMessages();
    }

    // Moves the pointer to a point of the form's client area and lets the program handle it all.
    void MoveTo(TForm* F, int X, int Y) {
        H->MovePointer(F->Left() + X, F->Top() + Y);
        Settle();
    }
    void Press(int Button = 1) {
        H->PressButton(Button);
        Settle();
    }
    void Release(int Button = 1) {
        H->ReleaseButton(Button);
        Settle();
    }
    void Advance(int Ms) {
        H->Advance(Ms);
        Settle();
    }
};
