#include "X11Backend.h"

#include "X11Headers.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
bool HostIsLittleEndian() {
    const std::uint16_t One = 1;
    return *reinterpret_cast<const std::uint8_t*>(&One) == 1;
}

// The pixel value of one 8-bit component for a visual's mask such as 0xF800: the nearest of its levels.
unsigned long Component(std::uint32_t Value8, unsigned long Mask) {
    if (!Mask) return 0;
    int Shift = 0, Bits = 0;
    while (!((Mask >> Shift) & 1))
        ++Shift;
    while (Shift + Bits < 64 && ((Mask >> (Shift + Bits)) & 1))
        ++Bits;
    if (Bits >= 8) return (static_cast<unsigned long>(Value8) << (Shift + Bits - 8)) & Mask;
    const unsigned long Top = (1ul << Bits) - 1;
    return ((Value8 * Top + 127) / 255) << Shift & Mask;
}

// An image header in the server's format for W x H pixels; its bytes are the caller's.
XImage* ImageHeader(Display* D, Visual* V, int Depth, int W, int H) {
    XImage* Img = XCreateImage(D, V, static_cast<unsigned>(Depth), ZPixmap, 0, nullptr, W, H, 32, 0);
    if (Img)
        Img->byte_order = HostIsLittleEndian() ? LSBFirst : MSBFirst; // Xlib swaps for the server if needed
    return Img;
}

void FreeHeader(XImage* Img) {
    Img->data = nullptr; // the bytes are not Xlib's to free
    XDestroyImage(Img);
}
} // namespace

// The copy lives in the server: the pixels cost the program no memory of its own, and exposures are answered
// with a copy inside the server.
void TX11Backend::AllocImage(TNativeWindow W, TWin& Win) {
    FreeImage(Win);
    Win.ImageWidth = std::max(1, Win.Bounds.Width());
    Win.ImageHeight = std::max(1, Win.Bounds.Height());
    Win.Image = XCreatePixmap(FDisplay, W, static_cast<unsigned>(Win.ImageWidth),
                              static_cast<unsigned>(Win.ImageHeight), static_cast<unsigned>(FDepth));
    if (!FCopyGC) {
        XGCValues Values{};
        Values.graphics_exposures = False;
        FCopyGC = XCreateGC(FDisplay, W, GCGraphicsExposures, &Values);
    }
}

void TX11Backend::FreeImage(TWin& Win) {
    if (Win.Image && !x11::Shared.DisplayLost) XFreePixmap(FDisplay, Win.Image);
    Win.Image = 0;
    Win.ImageWidth = Win.ImageHeight = 0;
    Win.Presented = false;
}

void TX11Backend::Present(TNativeWindow W, const TPixelBuffer& Pixels, const TRect& Region) {
    TWin* Win = Find(W);
    if (!Win) return;
    if (!Win->Image) AllocImage(W, *Win);
    TRect R = IntersectRect(Region, Bounds(0, 0, std::min(Pixels.Width, Win->ImageWidth),
                                           std::min(Pixels.Height, Win->ImageHeight)));
    if (R.IsEmpty()) return;
    Visual* V = static_cast<Visual*>(FVisual);
    XImage* Img = ImageHeader(FDisplay, V, FDepth, Pixels.Width, Pixels.Height);
    if (!Img) return;
    std::vector<char> Converted;
    TPoint From{R.Left, R.Top};
    if (Img->bits_per_pixel == 32 && V->red_mask == 0xFF0000 && V->green_mask == 0xFF00 &&
        V->blue_mask == 0xFF) {
        // The server takes the toolkit's pixels as they are: sent straight from its buffer.
        Img->data = reinterpret_cast<char*>(const_cast<std::uint32_t*>(Pixels.Pixels.data()));
    } else {
        FreeHeader(Img);
        Img = ImageHeader(FDisplay, V, FDepth, R.Width(), R.Height());
        if (!Img) return;
        Converted.assign(static_cast<size_t>(Img->bytes_per_line) * R.Height(), 0);
        Img->data = Converted.data();
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                std::uint32_t P = Pixels.At(X, Y);
                XPutPixel(Img, X - R.Left, Y - R.Top,
                          Component((P >> 16) & 0xFF, V->red_mask) |
                              Component((P >> 8) & 0xFF, V->green_mask) | Component(P & 0xFF, V->blue_mask));
            }
        From = {0, 0};
    }
    XPutImage(FDisplay, Win->Image, FCopyGC, Img, From.X, From.Y, R.Left, R.Top,
              static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()));
    FreeHeader(Img);
    // Exposures are answered from the copy once the toolkit has given the whole window.
    if (R.Left == 0 && R.Top == 0 && R.Right >= Win->ImageWidth && R.Bottom >= Win->ImageHeight)
        Win->Presented = true;
    PutImage(W, *Win, R);
    XFlush(FDisplay);
    if (Win->Mapped) FrameOut(W, *Win);
}

// What waits until a window's first frame is out: loading the cursor of the pointer shape asked for before
// it, and the keyboard's set-up (a held key then comes as presses without releases between them).
void TX11Backend::FrameOut(TNativeWindow W, TWin& Win) {
    if (!Win.Presented) return;
    if (Win.ShapePending) {
        Win.ShapePending = false;
        XDefineCursor(FDisplay, W, CursorFor(Win.PendingShape));
        XFlush(FDisplay);
    }
    if (!FKeyboardSetUp) SetUpKeyboard();
}

// A screen without true colour (8 bits with a palette) usually offers a true-colour visual beside it; the
// pixels then go to the server as they do on any other screen. One without any is refused in one sentence.
void TX11Backend::ChooseVisual() {
    FVisual = DefaultVisual(FDisplay, FScreen);
    FDepth = DefaultDepth(FDisplay, FScreen);
    FColormap = DefaultColormap(FDisplay, FScreen);
    if (DefaultVisual(FDisplay, FScreen)->c_class == TrueColor) return;
    XVisualInfo Wanted{};
    Wanted.screen = FScreen;
    Wanted.c_class = TrueColor;
    int Count = 0;
    XVisualInfo* Found = XGetVisualInfo(FDisplay, VisualScreenMask | VisualClassMask, &Wanted, &Count);
    const XVisualInfo* Best = nullptr;
    for (int I = 0; I < Count; ++I)
        if (!Best || Found[I].depth > Best->depth) Best = &Found[I];
    if (Best) {
        FVisual = Best->visual;
        FDepth = Best->depth;
        FColormap = XCreateColormap(FDisplay, FRoot, Best->visual, AllocNone);
        FOwnColormap = true;
    }
    const int Depth = FDepth;
    if (Found) XFree(Found);
    if (!Best)
        throw Exception(
            "The display shows " + std::to_string(Depth) +
            "-bit colour from a palette, which this program cannot draw on; start it on a display "
            "with true colour (16 or 24 bits).");
}

int TX11Backend::IsRepairableExpose(Display*, XEvent* E, char* Self) {
    if (E->type != x11::ExposeEvent) return False;
    auto* B = reinterpret_cast<TX11Backend*>(Self);
    auto It = B->FWindows.find(E->xany.window);
    return It != B->FWindows.end() && It->second.Presented;
}

// Exposures of windows whose pixels are all kept are answered here, not only in the event wait: while the
// copy loop runs, no event is waited for, yet a hidden hint or a closed window uncovers the launcher window.
// The loop asks for a stop request between chunks, which comes here every 100 ms; a frame does not, as
// reading the connection at every step of the bar made the copy slower.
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
    TRect R = IntersectRect(Region, Bounds(0, 0, Win.ImageWidth, Win.ImageHeight));
    if (R.IsEmpty()) return;
    XCopyArea(FDisplay, Win.Image, W, FCopyGC, R.Left, R.Top, static_cast<unsigned>(R.Width()),
              static_cast<unsigned>(R.Height()), R.Left, R.Top);
}
