/* Smoke test of vorlig as a C caller sees it: load by file name, draw into an X window, read it back. */
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <stdio.h>

#include "GlxCaller.h"
#include "vorlig.h"

/* Side of the square window in pixels; it also scales WorldOf and flips rows in ReadPixel. */
enum { kSide = 100 };

/* Signatures of the exports fetched by name; each must match, as calls go through the cast dlsym
   result. */
typedef Z3dContext* (*CreateFn)(Z3dWindow, int);
typedef int (*ContextFn)(Z3dContext*);
typedef int (*ClearFn)(Z3dContext*, int, int);
typedef Z3dPen* (*SelectPenFn)(Z3dContext*, Z3dPen*);
typedef Z3dStroke* (*PointFn)(Z3dContext*, double, double, double, Z3dStroke*);
typedef Z3dStroke* (*LineFn)(Z3dContext*, double, double, double, double, double, double, Z3dStroke*);
typedef Z3dStroke* (*CloudFn)(Z3dContext*, const double*, int, Z3dStroke*);

/* Maps pixel p's centre onto world -500 to 500 across kSide pixels: pixel 50 gives 50.5 * 10 - 500
   = 5, pixel 0 gives -495. */
static double WorldOf(int pixel)
{
    return (pixel + 0.5) * 1000.0 / kSide - 500.0;
}

/* Shifts mask and pixel right together until the mask's low bit is set, then masks: mask 0xFF00
   with pixel 0x12345 gives 0x23. A zero mask returns 0 rather than looping. */
static unsigned Channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) return 0;
    while ((mask & 1) == 0) {
        mask >>= 1;
        pixel >>= 1;
    }
    return (unsigned)(pixel & mask);
}

/* The colour at GL pixel (x, y), row 0 at the bottom, packed with red in the low byte. */
static unsigned ReadPixel(Display* display, Window window, const Visual* visual, int x, int y)
{
    /* X rows run from the top, so GL row y is X row kSide - 1 - y. */
    XImage* image = XGetImage(display, window, x, kSide - 1 - y, 1, 1, AllPlanes, ZPixmap);
    /* A failed read matches none of the expected colours. */
    if (!image) return 0xFFFFFFFFu;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return Channel(pixel, visual->red_mask) | Channel(pixel, visual->green_mask) << 8 |
           Channel(pixel, visual->blue_mask) << 16;
}

/* A missing export is reported and counted; main stops on the count before calling any. */
static void* Symbol(void* library, const char* name)
{
    void* symbol = dlsym(library, name);
    if (!symbol) fprintf(stderr, "missing export %s\n", name);
    CHECK(symbol != NULL);
    return symbol;
}

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    /* RTLD_NOW resolves every symbol at load, so a broken library fails here, not mid-test. */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    CreateFn create = (CreateFn)Symbol(library, "z3dCreateContext");
    ContextFn destroy = (ContextFn)Symbol(library, "z3dDestroyContext");
    ContextFn flush = (ContextFn)Symbol(library, "z3dFlush");
    ClearFn clear = (ClearFn)Symbol(library, "z3dClear");
    SelectPenFn selectPen = (SelectPenFn)Symbol(library, "z3dSelectPen");
    PointFn drawPoint = (PointFn)Symbol(library, "z3dDrawPoint");
    LineFn drawLine = (LineFn)Symbol(library, "z3dDrawLine");
    CloudFn drawCloud = (CloudFn)Symbol(library, "z3dDrawCloud");
    if (g_failures) return 1;

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no X display\n");
        return 1;
    }
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                        GLX_DEPTH_SIZE, 24, None};
    XVisualInfo* info = glXChooseVisual(display, DefaultScreen(display), attributes);
    CHECK(info != NULL);
    if (!info) return 1;
    const Window root = RootWindow(display, info->screen);
    XSetWindowAttributes set = {0};
    set.colormap = XCreateColormap(display, root, info->visual, AllocNone);
    /* StructureNotifyMask lets the MapNotify that WaitMapped waits for arrive. */
    set.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(display, root, 0, 0, kSide, kSide, 0, info->depth, InputOutput,
                                        info->visual, CWColormap | CWEventMask | CWBorderPixel, &set);
    XMapWindow(display, window);
    CHECK(WaitMapped(display, window));

    /* A zero window is refused. */
    CHECK(create(0, 0) == NULL);
    CHECK(create((Z3dWindow)0x7FFFFFF0, 0) == NULL); /* no such window */
    Z3dContext* context = create(window, 0);
    CHECK(context != NULL);
    if (!context) return 1;

    /* Colours are packed red in the low byte, as ReadPixel returns them: 0x0000FF is red, 0xFF0000
       blue. */
    Z3dPen red = {5, 0x0000FF, 0};
    Z3dPen green = {3, 0x00FF00, 0};
    Z3dPen blue = {5, 0xFF0000, 0};
    selectPen(context, &red);
    CHECK(drawPoint(context, WorldOf(50), WorldOf(50), 0, NULL) != NULL);
    selectPen(context, &green);
    CHECK(drawLine(context, WorldOf(10), WorldOf(20), 0, WorldOf(40), WorldOf(20), 0, NULL) != NULL);
    selectPen(context, &blue);
    const double cloud[9] = {WorldOf(70), WorldOf(80), 0, WorldOf(80), WorldOf(80), 0, WorldOf(90), WorldOf(80), 0};
    CHECK(drawCloud(context, cloud, 3, NULL) != NULL);
    CHECK(flush(context) != 0);
    /* A flush leaves no GLX context current behind. */
    CHECK(glXGetCurrentContext() == NULL);

    CHECK(ReadPixel(display, window, info->visual, 50, 50) == 0x0000FF);
    CHECK(ReadPixel(display, window, info->visual, 25, 20) == 0x00FF00);
    CHECK(ReadPixel(display, window, info->visual, 80, 80) == 0xFF0000);
    /* Between cloud points and at (10, 90) nothing is drawn. */
    CHECK(ReadPixel(display, window, info->visual, 75, 80) == 0);
    CHECK(ReadPixel(display, window, info->visual, 10, 90) == 0);

    /* A caller's own context stays current across calls into the library. */
    GLXContext mine = glXCreateContext(display, info, NULL, True);
    /* With the caller's context current, the library's draw and flush must leave that context and
       drawable current. */
    CHECK(mine != NULL && glXMakeCurrent(display, window, mine));
    CHECK(drawPoint(context, 0, 0, 0, NULL) != NULL);
    CHECK(flush(context) != 0);
    CHECK(glXGetCurrentContext() == mine);
    CHECK(glXGetCurrentDrawable() == window);
    glXMakeCurrent(display, None, NULL);
    glXDestroyContext(display, mine);

    /* Clearing every layer with 1 as last argument makes the window read black with no further
       flush. */
    CHECK(clear(context, -1, 1) != 0);
    CHECK(ReadPixel(display, window, info->visual, 50, 50) == 0);
    CHECK(destroy(context) != 0);
    CHECK(glXGetCurrentContext() == NULL);

    XDestroyWindow(display, window);
    XFree(info);
    XCloseDisplay(display);
    /* dlclose returns 0 on success. */
    CHECK(dlclose(library) == 0);
    if (g_failures == 0) printf("vorlig GLX smoke test passed\n");
    return g_failures == 0 ? 0 : 1;
}
