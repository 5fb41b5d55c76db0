#include "X11Backend.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <X11/Xlibint.h>
#include <X11/extensions/panoramiXproto.h>
#include <X11/extensions/randrproto.h>
#include <X11/extensions/xfixesproto.h>
#undef min // Xlib's own, which would rewrite std::min and std::max
#undef max

// The primary monitor and the pointer's image come from the RANDR, XINERAMA and XFIXES extensions. Their
// libraries would be loaded before the first frame (windows are centred before they are shown); a few
// requests of their own, written here with Xlib's request macros, cost no library at all.

namespace {
// The rest of a reply after its first 32 bytes, when it is of a sensible size; otherwise it is read and
// dropped.
bool ReadRest(Display* dpy, unsigned long Words, unsigned long MaxWords, std::vector<CARD32>& Out) {
    if (Words > MaxWords) {
        _XEatDataWords(dpy, Words);
        return false;
    }
    Out.resize(Words);
    if (Words) _XRead(dpy, reinterpret_cast<char*>(Out.data()), static_cast<long>(Words * 4));
    return true;
}
} // namespace

const TX11Backend::TExtensionInfo& TX11Backend::Extension(TExtension E) {
    TExtensionInfo& Info = FExtensions[E];
    if (Info.Asked || x11::Shared.DisplayLost) return Info;
    Info.Asked = true;
    static const char* const Names[eExtensionCount] = {RANDR_NAME, PANORAMIX_PROTOCOL_NAME, XFIXES_NAME};
    int Opcode = 0, FirstEvent = 0, FirstError = 0;
    if (!XQueryExtension(FDisplay, Names[E], &Opcode, &FirstEvent, &FirstError)) return Info;
    if (E == eXinerama) {
        Info.Opcode = Opcode;
        return Info;
    }
    // RANDR and XFIXES take other requests only from a client that has said which version it speaks.
    Display* dpy = FDisplay; // the name the request macros use
    bool Answered = false;
    LockDisplay(dpy);
    if (E == eRandr) {
        xRRQueryVersionReq* Req;
        GetReq(RRQueryVersion, Req);
        Req->reqType = static_cast<CARD8>(Opcode);
        Req->randrReqType = X_RRQueryVersion;
        Req->majorVersion = 1;
        Req->minorVersion = 5; // the monitor list
        xRRQueryVersionReply Reply;
        Answered = _XReply(dpy, reinterpret_cast<xReply*>(&Reply), 0, xTrue) != 0;
        Info.Major = Reply.majorVersion;
        Info.Minor = Reply.minorVersion;
    } else {
        xXFixesQueryVersionReq* Req;
        GetReq(XFixesQueryVersion, Req);
        Req->reqType = static_cast<CARD8>(Opcode);
        Req->xfixesReqType = X_XFixesQueryVersion;
        Req->majorVersion = 1; // the cursor image
        Req->minorVersion = 0;
        xXFixesQueryVersionReply Reply;
        Answered = _XReply(dpy, reinterpret_cast<xReply*>(&Reply), 0, xTrue) != 0;
        Info.Major = Reply.majorVersion;
        Info.Minor = Reply.minorVersion;
    }
    UnlockDisplay(dpy);
    SyncHandle();
    if (Answered) Info.Opcode = Opcode;
    return Info;
}

// The monitor RandR marks primary in RandR 1.5's monitor list; without one marked, the list's first, which is
// the first screen the server's Xinerama answers. Older servers fall through to Xinerama itself.
bool TX11Backend::RandrPrimary(TRect& Monitor) {
    const TExtensionInfo& RandR = Extension(eRandr);
    if (!RandR.Opcode || RandR.Major < 1 || (RandR.Major == 1 && RandR.Minor < 5)) return false;
    Display* dpy = FDisplay;
    std::vector<CARD32> Rest;
    xRRGetMonitorsReply Reply;
    LockDisplay(dpy);
    xRRGetMonitorsReq* Req;
    GetReq(RRGetMonitors, Req);
    Req->reqType = static_cast<CARD8>(RandR.Opcode);
    Req->randrReqType = X_RRGetMonitors;
    Req->window = static_cast<CARD32>(FRoot);
    Req->get_active = xTrue;
    const bool Answered = _XReply(dpy, reinterpret_cast<xReply*>(&Reply), 0, xFalse) != 0 &&
                          ReadRest(dpy, Reply.length, 1 << 16, Rest);
    UnlockDisplay(dpy);
    SyncHandle();
    if (!Answered) return false;
    // Each monitor: 24 bytes of its own, then its outputs, one word each.
    bool Found = false;
    size_t At = 0;
    for (CARD32 I = 0; I < Reply.nmonitors && At + sz_xRRMonitorInfo / 4 <= Rest.size(); ++I) {
        xRRMonitorInfo Info;
        std::memcpy(&Info, &Rest[At], sz_xRRMonitorInfo);
        At += sz_xRRMonitorInfo / 4 + Info.noutput;
        if (Info.width == 0 || Info.height == 0 || (Found && !Info.primary)) continue;
        Monitor = Bounds(Info.x, Info.y, Info.width, Info.height);
        Found = true;
        if (Info.primary) break;
    }
    return Found;
}

bool TX11Backend::XineramaFirst(TRect& Monitor) {
    const TExtensionInfo& Xinerama = Extension(eXinerama);
    if (!Xinerama.Opcode) return false;
    Display* dpy = FDisplay;
    std::vector<CARD32> Rest;
    xXineramaQueryScreensReply Reply;
    LockDisplay(dpy);
    xXineramaQueryScreensReq* Req;
    GetReq(XineramaQueryScreens, Req);
    Req->reqType = static_cast<CARD8>(Xinerama.Opcode);
    Req->panoramiXReqType = X_XineramaQueryScreens;
    const bool Answered = _XReply(dpy, reinterpret_cast<xReply*>(&Reply), 0, xFalse) != 0 &&
                          ReadRest(dpy, Reply.length, 1 << 16, Rest);
    UnlockDisplay(dpy);
    SyncHandle();
    // No screens: Xinerama is there but not active.
    if (!Answered || Reply.number == 0 || Rest.size() < sz_XineramaScreenInfo / 4) return false;
    xXineramaScreenInfo First;
    std::memcpy(&First, Rest.data(), sz_XineramaScreenInfo);
    if (First.width == 0 || First.height == 0) return false;
    Monitor = Bounds(First.x_org, First.y_org, First.width, First.height);
    return true;
}

// Asked each time a window is centred: monitors come and go while a desktop runs.
TRect TX11Backend::PrimaryMonitor() {
    TRect Monitor;
    if (RandrPrimary(Monitor) || XineramaFirst(Monitor)) return Monitor;
    return TBackend::PrimaryMonitor();
}

// The rows of the pointer's current image below its hot spot, down to its last visible row; 20 where the
// server cannot show the image.
int TX11Backend::PointerHeight() {
    constexpr int Fallback = 20;
    const TExtensionInfo& Fixes = Extension(eXfixes);
    if (!Fixes.Opcode || Fixes.Major < 1) return Fallback;
    Display* dpy = FDisplay;
    std::vector<CARD32> Pixels;
    xXFixesGetCursorImageReply Reply;
    LockDisplay(dpy);
    xXFixesGetCursorImageReq* Req;
    GetReq(XFixesGetCursorImage, Req);
    Req->reqType = static_cast<CARD8>(Fixes.Opcode);
    Req->xfixesReqType = X_XFixesGetCursorImage;
    const bool Answered = _XReply(dpy, reinterpret_cast<xReply*>(&Reply), 0, xFalse) != 0 &&
                          ReadRest(dpy, Reply.length, 1 << 18, Pixels);
    UnlockDisplay(dpy);
    SyncHandle();
    const size_t Width = Reply.width, Height = Reply.height;
    if (!Answered || Width == 0 || Pixels.size() < Width * Height) return Fallback;
    for (size_t Y = Height; Y-- > 0;)
        for (size_t X = 0; X < Width; ++X)
            if (Pixels[Y * Width + X] >> 24) // alpha: the pixel is seen
                return std::max(static_cast<int>(Y) - static_cast<int>(Reply.yhot) + 1, 1);
    return Fallback;
}
