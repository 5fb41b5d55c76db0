/* The floor for start-up time: the least an Xlib program does to show a picture. It maps a window of the
   launcher's size that the server leaves unpainted, as the launcher's is, fills it at its first Expose and
   stays until it is ended. */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "floor: no display\n");
        return 1;
    }
    int s = DefaultScreen(d);
    XSetWindowAttributes a = {0};
    a.background_pixmap = None;
    a.event_mask = ExposureMask;
    Window w = XCreateWindow(d, RootWindow(d, s), (DisplayWidth(d, s) - 401) / 2,
                             (DisplayHeight(d, s) - 201) / 2, 401, 201, 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixmap | CWEventMask, &a);
    XMapWindow(d, w);
    GC gc = DefaultGC(d, s);
    XSetForeground(d, gc, WhitePixel(d, s));
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == Expose) {
            XFillRectangle(d, w, gc, 0, 0, 401, 201);
            XFlush(d);
        }
    }
}
