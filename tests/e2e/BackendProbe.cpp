// A window straight on the back end, without the toolkit: 401 x 201, centred, a hot rectangle that shows
// the hand and turns dark while the left button is down on it. Ends with 0 on a close request or a signal.

#include "vcl/backend/Backend.h"

#include <cstdio>
#include <exception>

namespace {
constexpr std::uint32_t Background = 0x3060A0, Pressed = 0x102040;
// Spans x 24 to 376 and y 113 to 163, since the right and bottom edges (377, 164) are exclusive.
const TRect Hot = Bounds(24, 113, 353, 51);

// Does no clipping, so R must lie within the buffer.
void Fill(TPixelBuffer& B, const TRect& R, std::uint32_t Rgb) {
    for (int Y = R.Top; Y < R.Bottom; ++Y)
        for (int X = R.Left; X < R.Right; ++X)
            B.At(X, Y) = Rgb;
}
} // namespace

int main() {
    std::unique_ptr<TBackend> B;
    try {
        B = CreateBackend();
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    TSize Screen = B->ScreenSize();
    // Halves the spare room: a 1024 x 768 screen gives (311, 283). On a screen smaller than the
    // window the difference is negative, and the max pins that edge to 0.
    TRect Where = Bounds(std::max(0, (Screen.cx - 401) / 2), std::max(0, (Screen.cy - 201) / 2), 401, 201);
    TNativeWindow W = B->CreateWindow(TWindowKind::Normal, Where, "Probe", 0);
    B->SetApplicationTitle("Probe");
    TPixelBuffer Pixels;
    Pixels.Resize(401, 201);
    Fill(Pixels, Bounds(0, 0, 401, 201), Background);
    B->DrawText(Pixels, Bounds(0, 0, 401, 201), {30, 20}, {"MS Sans Serif", -11}, 0xFFFFFF, "Ukon\xe8it");
    B->ShowWindow(W, true);
    B->ActivateWindow(W);
    B->Present(W, Pixels, Bounds(0, 0, 401, 201));
    // Remembers the shape last set, so that pointer moves call the back end only when the shape
    // changes.
    TCursor Shape = crArrow;
    B->SetPointerShape(W, Shape);
    for (;;) {
        TBackendEvent E;
        // A wait that brings no event simply starts again.
        if (!B->WaitEvent(E, -1)) continue;
        switch (E.Kind) {
        case TBackendEvent::Expose:
            // Pixels always holds the current picture, so an uncovered part is copied from it
            // without redrawing.
            B->Present(W, Pixels, E.Rect);
            break;
        case TBackendEvent::PointerMove:
            if (TCursor Want = Hot.Contains(E.Pos) ? crHandPoint : crArrow; Want != Shape)
                B->SetPointerShape(W, Shape = Want);
            break;
        case TBackendEvent::ButtonDown:
        case TBackendEvent::ButtonUp:
            if (E.Button == 1 && Hot.Contains(E.Pos)) {
                // The buffer changes before it is presented, so a later expose shows the same
                // colour.
                Fill(Pixels, Hot, E.Kind == TBackendEvent::ButtonDown ? Pressed : Background);
                B->Present(W, Pixels, Hot);
            }
            break;
        case TBackendEvent::CloseRequest:
        case TBackendEvent::Terminate:
            B->DestroyWindow(W);
            return 0;
        default:
            break;
        }
    }
}
