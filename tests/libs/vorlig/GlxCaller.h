/* What the C callers of the library share: a failure count with its check, and the wait for a window
 * to be mapped. Each caller is one program, so the static definitions stand once in each. */
#pragma once

#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>

static int g_failures = 0;

#define CHECK(cond)                                                                  \
    do {                                                                             \
        if (!(cond)) {                                                               \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            ++g_failures;                                                            \
        }                                                                            \
    } while (0)

/* Waits up to five seconds for the window to be mapped. */
static inline int WaitMapped(Display* display, Window window)
{
    XEvent event;
    for (int slice = 0; slice < 50; ++slice) {
        while (XPending(display)) {
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.window == window) return 1;
        }
        struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 100);
    }
    return 0;
}
