#include "X11Backend.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include <X11/XKBlib.h>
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
constexpr unsigned long MaxReplyWords = 1 << 16;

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

// XOpenDisplay waits for two answers of the keyboard extension, which the first frame needs nothing of: the
// display is opened as one without it, and takes it up after the frame (SetUpKeyboard). Asked with a place
// for the version, Xlib asks the server even for a display it has marked so, but leaves the mark, which the
// rest of Xlib reads as the extension missing.
_XDisplay* TX11Backend::OpenDisplay() {
    XkbIgnoreExtension(True);
    Display* D = XOpenDisplay(nullptr);
    XkbIgnoreExtension(False);
    return D;
}

bool TX11Backend::TakeUpKeyboardExtension() {
    int Major = XkbMajorVersion, Minor = XkbMinorVersion;
    if (!XkbUseExtension(FDisplay, &Major, &Minor)) return false;
    FDisplay->flags = FDisplay->flags & ~XlibDisplayNoXkb; // volatile, so no &= in C++20
    return true;
}

// Xlib hands each reply that no one waits for to the queued handlers, having noted its full sequence number
// first; an error goes to the error handler instead, and leaves the reply missing.
struct TX11Backend::TLateReply {
    _XAsyncHandler Handler{};
    Display* Dpy = nullptr;
    unsigned long Sequence = 0;
    bool Queued = false, Came = false;
    std::vector<CARD32> Words; // the whole reply, its first 32 bytes included

    static Bool Take(Display* dpy, xReply* Rep, char* Buf, int Len, XPointer Data) {
        auto* R = reinterpret_cast<TLateReply*>(Data);
        if (Rep->generic.type != X_Reply || _XSetLastRequestRead(dpy, &Rep->generic) != R->Sequence)
            return False;
        const unsigned long Extra = Rep->generic.length;
        if (Extra <= MaxReplyWords) {
            R->Words.resize(8 + Extra);
            char* Into = reinterpret_cast<char*>(R->Words.data());
            const char* Whole = _XGetAsyncReply(dpy, Into, Rep, Buf, Len, static_cast<int>(Extra), True);
            if (Whole != Into) std::memcpy(Into, Whole, R->Words.size() * 4);
            R->Came = true;
        } else {
            _XGetAsyncReply(dpy, nullptr, Rep, Buf, Len, 0, True);
        }
        R->Dequeue();
        return True;
    }

    void Dequeue() {
        if (!Queued) return;
        Queued = false;
        Display* dpy = Dpy;
        DeqAsyncHandler(dpy, &Handler);
    }
};

void TX11Backend::TLateReplyFree::operator()(TLateReply* R) const {
    R->Dequeue();
    delete R;
}

// Called with the display locked, right after the request is queued.
TX11Backend::TLateReplyPtr TX11Backend::ExpectReply() {
    Display* dpy = FDisplay;
    TLateReplyPtr R(new TLateReply);
    R->Dpy = dpy;
    R->Sequence = dpy->request;
    R->Handler.next = dpy->async_handlers;
    R->Handler.handler = TLateReply::Take;
    R->Handler.data = reinterpret_cast<XPointer>(R.get());
    dpy->async_handlers = &R->Handler;
    R->Queued = true;
    return R;
}

// What has come is taken at once; only a reply still on its way costs a round trip.
bool TX11Backend::AwaitReply(TLateReply& R) {
    if (R.Queued && !x11::Shared.DisplayLost) {
        XEventsQueued(FDisplay, QueuedAfterReading);
        if (R.Queued) XSync(FDisplay, False);
    }
    R.Dequeue();
    return R.Came;
}

namespace {
// A request that carries a name after it (QueryExtension, InternAtom), the name padded to whole words.
template <typename TRequest>
TRequest* NamedRequest(Display* dpy, CARD8 Opcode, size_t Size, const char* Name) {
    const size_t Length = std::strlen(Name), Padded = (Length + 3) & ~size_t{3};
    auto* Req = static_cast<TRequest*>(_XGetRequest(dpy, Opcode, Size + Padded));
    Req->nbytes = static_cast<CARD16>(Length);
    char* Tail = reinterpret_cast<char*>(Req) + Size;
    std::memcpy(Tail, Name, Length);
    std::memset(Tail + Length, 0, Padded - Length);
    return Req;
}

const char* const AtomNames[] = {"WM_PROTOCOLS",
                                 "WM_DELETE_WINDOW",
                                 "_MOTIF_WM_HINTS",
                                 "_NET_WM_STATE",
                                 "_NET_WM_STATE_ABOVE",
                                 "_NET_WM_STATE_SKIP_TASKBAR",
                                 "_NET_WM_STATE_SKIP_PAGER",
                                 "_NET_WM_STATE_MODAL",
                                 "_NET_WM_WINDOW_TYPE",
                                 "_NET_WM_WINDOW_TYPE_NORMAL",
                                 "_NET_WM_WINDOW_TYPE_DIALOG",
                                 "_NET_WM_WINDOW_TYPE_TOOLTIP",
                                 "_NET_WM_NAME",
                                 "UTF8_STRING",
                                 "_NET_ACTIVE_WINDOW",
                                 "_NET_WM_PID"};
} // namespace

void TX11Backend::AskRandr() {
    Display* dpy = FDisplay;
    LockDisplay(dpy);
    NamedRequest<xQueryExtensionReq>(dpy, X_QueryExtension, sz_xQueryExtensionReq, RANDR_NAME);
    FRandrQuery = ExpectReply();
    UnlockDisplay(dpy);
}

void TX11Backend::AskAtoms() {
    static_assert(std::size(AtomNames) == aAtomCount);
    Display* dpy = FDisplay;
    LockDisplay(dpy);
    for (const char* Name : AtomNames) {
        NamedRequest<xInternAtomReq>(dpy, X_InternAtom, sz_xInternAtomReq, Name)->onlyIfExists = xFalse;
        FAtomQuestions.push_back(ExpectReply());
    }
    UnlockDisplay(dpy);
}

// Every use of an atom concerns a window made by CreateNativeWindow, which takes them first.
void TX11Backend::TakeAtoms() {
    for (size_t I = 0; I < FAtomQuestions.size(); ++I) {
        xInternAtomReply Reply{};
        if (AwaitReply(*FAtomQuestions[I]))
            std::memcpy(&Reply, FAtomQuestions[I]->Words.data(), sizeof Reply);
        FAtoms[I] = Reply.atom;
    }
    FAtomQuestions.clear();
}

// The version is asked once, with the first list; a list is asked of a server that speaks RandR 1.5, or may.
void TX11Backend::AskMonitors() {
    const TExtensionInfo& RandR = Extension(eRandr);
    if (!RandR.Opcode || FMonitorList || x11::Shared.DisplayLost) return;
    const bool VersionKnown = RandR.Major > 0; // set once its answer is taken
    if (VersionKnown && RandR.Major == 1 && RandR.Minor < 5) return;
    Display* dpy = FDisplay;
    LockDisplay(dpy);
    if (!VersionKnown && !FRandrVersion) {
        xRRQueryVersionReq* Req;
        GetReq(RRQueryVersion, Req);
        Req->reqType = static_cast<CARD8>(RandR.Opcode);
        Req->randrReqType = X_RRQueryVersion;
        Req->majorVersion = 1;
        Req->minorVersion = 5; // the monitor list
        FRandrVersion = ExpectReply();
    }
    xRRGetMonitorsReq* Req;
    GetReq(RRGetMonitors, Req);
    Req->reqType = static_cast<CARD8>(RandR.Opcode);
    Req->randrReqType = X_RRGetMonitors;
    Req->window = static_cast<CARD32>(FRoot);
    Req->get_active = xTrue;
    FMonitorList = ExpectReply();
    UnlockDisplay(dpy);
    XFlush(FDisplay);
}

const TX11Backend::TExtensionInfo& TX11Backend::Extension(TExtension E) {
    TExtensionInfo& Info = FExtensions[E];
    if (Info.Asked || x11::Shared.DisplayLost) return Info;
    Info.Asked = true;
    // RANDR was asked for by the constructor, with the atoms; its version comes with the monitor list.
    if (E == eRandr) {
        xQueryExtensionReply Reply;
        if (AwaitReply(*FRandrQuery)) {
            std::memcpy(&Reply, FRandrQuery->Words.data(), sizeof Reply);
            if (Reply.present) Info.Opcode = Reply.major_opcode;
        }
        FRandrQuery.reset();
        return Info;
    }
    static const char* const Names[eExtensionCount] = {RANDR_NAME, PANORAMIX_PROTOCOL_NAME, XFIXES_NAME};
    int Opcode = 0, FirstEvent = 0, FirstError = 0;
    if (!XQueryExtension(FDisplay, Names[E], &Opcode, &FirstEvent, &FirstError)) return Info;
    if (E == eXinerama) {
        Info.Opcode = Opcode;
        return Info;
    }
    // XFIXES takes other requests only from a client that has said which version it speaks.
    Display* dpy = FDisplay; // the name the request macros use
    LockDisplay(dpy);
    xXFixesQueryVersionReq* Req;
    GetReq(XFixesQueryVersion, Req);
    Req->reqType = static_cast<CARD8>(Opcode);
    Req->xfixesReqType = X_XFixesQueryVersion;
    Req->majorVersion = 1; // the cursor image
    Req->minorVersion = 0;
    xXFixesQueryVersionReply Reply;
    const bool Answered = _XReply(dpy, reinterpret_cast<xReply*>(&Reply), 0, xTrue) != 0;
    Info.Major = Reply.majorVersion;
    Info.Minor = Reply.minorVersion;
    UnlockDisplay(dpy);
    SyncHandle();
    if (Answered) Info.Opcode = Opcode;
    return Info;
}

// The monitor RandR marks primary in RandR 1.5's monitor list; without one marked, the list's first, which is
// the first screen the server's Xinerama answers. Older servers fall through to Xinerama itself.
bool TX11Backend::RandrPrimary(TRect& Monitor) {
    AskMonitors(); // unless the list is on its way already
    if (!FMonitorList) return false;
    TExtensionInfo& RandR = FExtensions[eRandr];
    if (FRandrVersion) {
        xRRQueryVersionReply Version;
        if (AwaitReply(*FRandrVersion)) {
            std::memcpy(&Version, FRandrVersion->Words.data(), sizeof Version);
            RandR.Major = Version.majorVersion;
            RandR.Minor = Version.minorVersion;
        }
        FRandrVersion.reset();
    }
    const TLateReplyPtr List = std::move(FMonitorList); // the next centring asks again
    if (!AwaitReply(*List) || RandR.Major < 1 || (RandR.Major == 1 && RandR.Minor < 5)) return false;
    xRRGetMonitorsReply Reply;
    std::memcpy(&Reply, List->Words.data(), sizeof Reply);
    const CARD32* Rest = List->Words.data() + 8;
    const size_t RestSize = List->Words.size() - 8;
    // Each monitor: 24 bytes of its own, then its outputs, one word each.
    bool Found = false;
    size_t At = 0;
    for (CARD32 I = 0; I < Reply.nmonitors && At + sz_xRRMonitorInfo / 4 <= RestSize; ++I) {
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
                          ReadRest(dpy, Reply.length, MaxReplyWords, Rest);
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
