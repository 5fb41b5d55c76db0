#include "X11Backend.h"

#include <X11/Xlibint.h>

// Whether a window can be seen, in one request: XGetWindowAttributes would ask twice (the attributes and the
// geometry), and this is asked before the first frame.
int TX11Backend::MapState(TNativeWindow W) {
    if (x11::Shared.DisplayLost) return -1;
    Display* dpy = FDisplay; // the name the request macros use
    xGetWindowAttributesReply Reply;
    xResourceReq* Req;
    LockDisplay(dpy);
    GetResReq(GetWindowAttributes, W, Req);
    const bool Answered = _XReply(dpy, reinterpret_cast<xReply*>(&Reply),
                                  (SIZEOF(xGetWindowAttributesReply) - SIZEOF(xReply)) >> 2, xTrue) != 0;
    UnlockDisplay(dpy);
    SyncHandle();
    return Answered ? Reply.mapState : -1;
}
