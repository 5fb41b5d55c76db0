#include "vcl/backend/headless/Headless.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

TNativeWindow THeadlessBackend::CreateNativeWindow(TWindowKind Kind, const TRect& Bounds,
                                                   const std::string& Caption, TNativeWindow Owner) {
    const TNativeWindow Id = FNextId++;
    TWindow& W = FWindows[Id];
    W.Id = Id;
    W.Kind = Kind;
    W.Bounds = Bounds;
    W.Caption = Caption;
    W.Owner = Owner;
    FOrder.push_back(Id);
    return Id;
}

TNativeWindow THeadlessBackend::AddForeignWindow(const TRect& Bounds) {
    const TNativeWindow Id = CreateNativeWindow(TWindowKind::Normal, Bounds, "foreign", 0);
    FWindows[Id].Foreign = true;
    FWindows[Id].Visible = true;
    return Id;
}

// Unknown windows are ignored: a test may install a fresh back end while the toolkit still remembers one.
void THeadlessBackend::RemoveWindow(TNativeWindow W) {
    FWindows.erase(W);
    std::erase(FOrder, W);
    if (FActive == W) FActive = 0;
    if (FCapture == W) FCapture = 0;
}

void THeadlessBackend::Raise(TNativeWindow W) {
    if (!FWindows.count(W)) return;
    std::erase(FOrder, W);
    FOrder.push_back(W);
}

void THeadlessBackend::ShowWindow(TNativeWindow W, bool Visible) {
    TWindow* Win = Window(W);
    if (!Win) return;
    Win->Visible = Visible;
    if (Visible)
        Raise(W);
    else if (FActive == W)
        FActive = 0;
}

void THeadlessBackend::MoveWindow(TNativeWindow W, const TRect& Bounds) {
    if (TWindow* Win = Window(W)) Win->Bounds = Bounds;
}

void THeadlessBackend::PlaceWindow(TNativeWindow W, TPoint TopLeft) {
    if (TWindow* Win = Window(W))
        Win->Bounds = Bounds(TopLeft.X, TopLeft.Y, Win->Bounds.Width(), Win->Bounds.Height());
}

TPoint THeadlessBackend::PointerPosIn(TNativeWindow W) {
    const TWindow* Win = Window(W);
    return Win ? TPoint{FPointer.X - Win->Bounds.Left, FPointer.Y - Win->Bounds.Top} : FPointer;
}

void THeadlessBackend::ActivateWindow(TNativeWindow W) {
    if (Window(W)) FActive = W;
}

void THeadlessBackend::EnableWindow(TNativeWindow W, bool Enabled) {
    if (TWindow* Win = Window(W)) Win->Enabled = Enabled;
}

void THeadlessBackend::Present(TNativeWindow W, const TPixelBuffer& Pixels, const TRect& Region) {
    TWindow* Win = Window(W);
    if (!Win) return;
    if (Win->Presented.Width != Pixels.Width || Win->Presented.Height != Pixels.Height)
        Win->Presented.Resize(Pixels.Width, Pixels.Height);
    const TRect R = IntersectRect(Region, Bounds(0, 0, Pixels.Width, Pixels.Height));
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            Win->Presented.At(X, Y) = Pixels.At(X, Y);
    ++Win->Presents;
    Win->PresentedRegions.push_back(R);
    if (OnPresent) OnPresent(W);
}

void THeadlessBackend::SetPointerShape(TNativeWindow W, TCursor Shape) {
    if (TWindow* Win = Window(W)) Win->Shape = Shape;
}

THeadlessBackend::TWindow* THeadlessBackend::Window(TNativeWindow W) {
    auto It = FWindows.find(W);
    return It == FWindows.end() ? nullptr : &It->second;
}

std::uint32_t THeadlessBackend::Pixel(TNativeWindow W, int X, int Y) {
    TWindow* Win = Window(W);
    if (!Win || X < 0 || Y < 0 || X >= Win->Presented.Width || Y >= Win->Presented.Height) return 0xFFFFFFFFu;
    return Win->Presented.At(X, Y);
}

int THeadlessBackend::PresentCount(TNativeWindow W) {
    TWindow* Win = Window(W);
    return Win ? Win->Presents : 0;
}

TCursor THeadlessBackend::Shape(TNativeWindow W) {
    TWindow* Win = Window(W);
    return Win ? Win->Shape : crDefault;
}

TNativeWindow THeadlessBackend::TopWindow(TWindowKind Kind) const {
    for (auto It = FOrder.rbegin(); It != FOrder.rend(); ++It) {
        const TWindow& W = FWindows.at(*It);
        if (W.Visible && !W.Foreign && W.Kind == Kind) return W.Id;
    }
    return 0;
}

THeadlessBackend::TWindow* THeadlessBackend::WindowAt(TPoint P) {
    for (auto It = FOrder.rbegin(); It != FOrder.rend(); ++It) {
        TWindow& W = FWindows.at(*It);
        if (W.Visible && W.Kind != TWindowKind::Hint && W.Bounds.Contains(P)) return &W;
    }
    return nullptr;
}

TNativeWindow THeadlessBackend::WindowUnderPointer() {
    TWindow* W = WindowAt(FPointer);
    return W && !W->Foreign ? W->Id : 0;
}

// A program that would wait with nothing to wait for is a test that forgot a step; it must not hang. A hook
// may also end the wait without input (it closed a form, say); the wait then returns as if woken for nothing.
bool THeadlessBackend::WaitEvent(TBackendEvent& Event, std::int64_t Deadline) {
    const bool Hooked = FQueue.empty() && OnWait;
    if (Hooked) {
        auto Hook = OnWait; // the hook may replace itself
        Hook();
    }
    if (!FQueue.empty()) {
        FIdleWaits = 0;
        Event = FQueue.front();
        FQueue.pop_front();
        return true;
    }
    if (++FIdleWaits > 10000 || (Deadline < 0 && !Hooked)) throw TStalled{};
    if (Deadline >= 0) FNow = std::max(FNow, Deadline);
    return false;
}

std::uint32_t THeadlessBackend::SystemColor(int Index) {
    auto It = FColors.find(Index);
    return It != FColors.end() ? It->second : TBackend::SystemColor(Index);
}

// Text: each byte a box of half the font's height wide, the line the height plus two; any height a layout
// can give, held within an int.
int THeadlessBackend::CharWidth(const TFontSpec& Font) const {
    return ClampToInt(std::max<std::int64_t>(1, (std::abs(std::int64_t{Font.Height}) + 1) / 2));
}
int THeadlessBackend::LineHeight(const TFontSpec& Font) const {
    return ClampToInt(Font.Height < 0 ? 2 - std::int64_t{Font.Height} : std::max(Font.Height, 1));
}

TSize THeadlessBackend::MeasureText(const TFontSpec& Font, const std::string& Text) {
    return {ClampToInt(static_cast<std::int64_t>(Text.size()) * CharWidth(Font)), LineHeight(Font)};
}

void THeadlessBackend::DrawString(TPixelBuffer& Target, const TRect& Clip, TPoint Origin,
                                  const TFontSpec& Font, std::uint32_t Rgb, const std::string& Text) {
    const std::int64_t Cw = CharWidth(Font), Lh = LineHeight(Font);
    const TRect Area = IntersectRect(Clip, Bounds(0, 0, Target.Width, Target.Height));
    const std::int64_t Top = std::max<std::int64_t>(Area.Top, std::int64_t{Origin.Y} + 1),
                       Bottom = std::min<std::int64_t>(Area.Bottom, std::int64_t{Origin.Y} + Lh - 1);
    for (size_t I = 0; I < Text.size(); ++I) {
        const std::int64_t Left = std::int64_t{Origin.X} + static_cast<std::int64_t>(I) * Cw;
        if (Left >= Area.Right) break;
        if (Text[I] == ' ') continue;
        const std::int64_t L = std::max<std::int64_t>(Area.Left, Left),
                           R = std::min<std::int64_t>(Area.Right, Left + Cw - 1);
        for (std::int64_t Y = Top; Y < Bottom; ++Y)
            for (std::int64_t X = L; X < R; ++X)
                Target.At(static_cast<int>(X), static_cast<int>(Y)) = Rgb;
    }
}

bool THeadlessBackend::NativeMessageBox(const std::string& Text, const std::string& Caption, unsigned Icon,
                                        TNativeWindow Owner) {
    if (!NativeMessageBoxes) return false;
    FBoxes.push_back({Text, Caption, Icon, Owner});
    if (OnMessageBox) {
        auto Hook = OnMessageBox;
        Hook(FBoxes.back());
    }
    return true;
}
