#include "X11Backend.h"

#include "X11Headers.h"

#include <algorithm>
#include <cstring>

namespace {
bool HostIsLittleEndian() {
    const std::uint16_t One = 1;
    return *reinterpret_cast<const std::uint8_t*>(&One) == 1;
}

// The pixel value of one 8-bit component for a visual's mask such as 0xF800.
unsigned long Component(std::uint32_t Value8, unsigned long Mask) {
    if (!Mask) return 0;
    int Shift = 0, Bits = 0;
    while (!((Mask >> Shift) & 1))
        ++Shift;
    while (Shift + Bits < 64 && ((Mask >> (Shift + Bits)) & 1))
        ++Bits;
    return Bits >= 8 ? (Value8 << (Shift + Bits - 8)) & Mask : ((Value8 >> (8 - Bits)) << Shift) & Mask;
}
} // namespace

void TX11Backend::AllocImage(TWin& Win) {
    FreeImage(Win);
    int W = std::max(1, Win.Bounds.Width()), H = std::max(1, Win.Bounds.Height());
    Win.Image = XCreateImage(FDisplay, DefaultVisual(FDisplay, FScreen), DefaultDepth(FDisplay, FScreen),
                             ZPixmap, 0, nullptr, W, H, 32, 0);
    if (!Win.Image) return;
    Win.Image->byte_order = HostIsLittleEndian() ? LSBFirst : MSBFirst; // Xlib swaps for the server if needed
    Win.ImageData.assign(static_cast<size_t>(Win.Image->bytes_per_line) * H, 0);
    Win.Image->data = Win.ImageData.data();
}

void TX11Backend::FreeImage(TWin& Win) {
    if (Win.Image) {
        Win.Image->data = nullptr; // the bytes belong to ImageData
        XDestroyImage(Win.Image);
    }
    Win.Image = nullptr;
    Win.ImageData.clear();
    Win.Presented = false;
}

void TX11Backend::Present(TNativeWindow W, const TPixelBuffer& Pixels, const TRect& Region) {
    TWin* Win = Find(W);
    if (!Win) return;
    if (!Win->Image) AllocImage(*Win);
    if (!Win->Image) return;
    XImage* Img = Win->Image;
    TRect R = IntersectRect(
        Region, Bounds(0, 0, std::min(Pixels.Width, Img->width), std::min(Pixels.Height, Img->height)));
    if (R.IsEmpty()) return;
    Visual* V = DefaultVisual(FDisplay, FScreen);
    bool Direct = Img->bits_per_pixel == 32 && V->red_mask == 0xFF0000 && V->green_mask == 0xFF00 &&
                  V->blue_mask == 0xFF;
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
        const std::uint32_t* Src = Pixels.Pixels.data() + static_cast<size_t>(Y) * Pixels.Width + R.Left;
        if (Direct) {
            std::memcpy(Img->data + static_cast<size_t>(Y) * Img->bytes_per_line + R.Left * 4, Src,
                        static_cast<size_t>(R.Width()) * 4);
            continue;
        }
        for (int X = R.Left; X < R.Right; ++X) {
            std::uint32_t P = Src[X - R.Left];
            XPutPixel(Img, X, Y,
                      Component((P >> 16) & 0xFF, V->red_mask) | Component((P >> 8) & 0xFF, V->green_mask) |
                          Component(P & 0xFF, V->blue_mask));
        }
    }
    // Exposures are answered from the copy once the toolkit has given the whole window.
    if (R.Left == 0 && R.Top == 0 && R.Right >= Img->width && R.Bottom >= Img->height) Win->Presented = true;
    PutImage(W, *Win, R);
    RepairExposures(false);
    XFlush(FDisplay);
}

int TX11Backend::IsRepairableExpose(Display*, XEvent* E, char* Self) {
    if (E->type != x11::ExposeEvent) return False;
    auto* B = reinterpret_cast<TX11Backend*>(Self);
    auto It = B->FWindows.find(E->xany.window);
    return It != B->FWindows.end() && It->second.Presented;
}

// Exposures of windows whose pixels are all kept are answered here, not only in the event wait: while the
// copy loop runs, no event is waited for, yet a hidden hint or a closed window uncovers the launcher window.
void TX11Backend::RepairExposures(bool Sync) {
    if (Sync) XSync(FDisplay, False);
    XEvent E;
    while (XCheckIfEvent(FDisplay, &E, IsRepairableExpose, reinterpret_cast<XPointer>(this)))
        if (TWin* Win = Find(E.xany.window))
            PutImage(E.xany.window, *Win,
                     Bounds(E.xexpose.x, E.xexpose.y, E.xexpose.width, E.xexpose.height));
}

void TX11Backend::PutImage(TNativeWindow W, TWin& Win, const TRect& Region) {
    if (!Win.Image) return;
    TRect R = IntersectRect(Region, Bounds(0, 0, Win.Image->width, Win.Image->height));
    if (R.IsEmpty()) return;
    XPutImage(FDisplay, W, DefaultGC(FDisplay, FScreen), Win.Image, R.Left, R.Top, R.Left, R.Top,
              static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()));
}
