/* The floor for start-up time: the least an Xlib program does to show a window. It maps an empty window of
   the launcher's size and exits at its first Expose. */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "floor: no display\n");
        return 1;
    }
    int s = DefaultScreen(d);
    Window w =
        XCreateSimpleWindow(d, RootWindow(d, s), (DisplayWidth(d, s) - 401) / 2,
                            (DisplayHeight(d, s) - 201) / 2, 401, 201, 0, BlackPixel(d, s), WhitePixel(d, s));
    XSelectInput(d, w, ExposureMask);
    XMapWindow(d, w);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == Expose) break;
    }
    XCloseDisplay(d);
    return 0;
}
