/* A caller that destroys its window before the library is done with it: in a child process, so that
 * an X error handled by Xlib's default handler (which exits) shows as the child's failure. */
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GlxCaller.h"
#include "vorlig.h"

static int g_callerErrors = 0;
static Display* g_callerErrorDisplay = NULL;

static int CallerHandler(Display* display, XErrorEvent* event)
{
    (void)event;
    ++g_callerErrors;
    g_callerErrorDisplay = display;
    return 0;
}

enum { kBadRequests = 200 };

struct BadRequests {
    Display* display;
    atomic_int* done;
};

/* Maps a window that does not exist, each error waited for. */
static void* MakeBadRequests(void* arg)
{
    struct BadRequests* bad = (struct BadRequests*)arg;
    for (int i = 0; i < kBadRequests; ++i) {
        XMapWindow(bad->display, (Window)0x7FFFFFF0);
        XSync(bad->display, False);
    }
    atomic_store(bad->done, 1);
    return NULL;
}

static Window MakeWindow(Display* display, XVisualInfo* info)
{
    const Window root = RootWindow(display, info->screen);
    XSetWindowAttributes set = {0};
    set.colormap = XCreateColormap(display, root, info->visual, AllocNone);
    set.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(display, root, 0, 0, 64, 64, 0, info->depth, InputOutput, info->visual,
                                        CWColormap | CWEventMask | CWBorderPixel, &set);
    XMapWindow(display, window);
    CHECK(WaitMapped(display, window));
    return window;
}

static int Child(void)
{
    XInitThreads();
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
    const Window window = MakeWindow(display, info);
    Z3dContext* context = z3dCreateContext(window, 0);
    CHECK(context != NULL);
    if (!context) return 1;
    CHECK(z3dDrawPoint(context, 0, 0, 0, NULL) != NULL);
    CHECK(z3dFlush(context) != 0);

    /* Xlib's default handler is in place: an error reaching it would end this process. */
    XDestroyWindow(display, window);
    XSync(display, False);
    CHECK(z3dFlush(context) == 0);
    CHECK(z3dFlush(context) == 0);

    /* With the caller's own handler in place, the library's errors must not reach it either. */
    XSetErrorHandler(CallerHandler);
    z3dDrawPoint(context, 10, 10, 0, NULL);
    z3dClear(context, -1, 1);
    z3dDestroyContext(context);
    CHECK(glXGetCurrentContext() == NULL);
    XSync(display, False);
    CHECK(g_callerErrors == 0);
    CHECK(XSetErrorHandler(CallerHandler) == CallerHandler); /* the caller's handler was put back */

    /* Errors of another display that arrive while the library's handler is in place go on to the
     * caller's handler: a second thread makes them while this one flushes. */
    const Window second = MakeWindow(display, info);
    Z3dContext* other = z3dCreateContext(second, 0);
    CHECK(other != NULL);
    Display* own = XOpenDisplay(NULL);
    CHECK(own != NULL);
    if (other && own) {
        pthread_t thread;
        atomic_int done = 0;
        struct BadRequests bad = {own, &done};
        CHECK(pthread_create(&thread, NULL, MakeBadRequests, &bad) == 0);
        while (!atomic_load(&done))
            CHECK(z3dFlush(other) != 0);
        pthread_join(thread, NULL);
        /* Mesa's software GLX swallows every error in the instant of its own short handler, so a
         * few may not arrive; without passing them on none would. */
        CHECK(g_callerErrors >= kBadRequests / 2);
        CHECK(g_callerErrorDisplay == own);
        CHECK(z3dDestroyContext(other) != 0);
    }
    if (own) XCloseDisplay(own);
    XDestroyWindow(display, second);
    XFree(info);
    XCloseDisplay(display);
    return g_failures == 0 ? 0 : 1;
}

int main(void)
{
    fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) _exit(Child());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return 1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "the caller did not come back: %s %d\n", WIFEXITED(status) ? "exit" : "signal",
                WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        return 1;
    }
    printf("vorlig keeps its caller alive after the caller's window is destroyed\n");
    return 0;
}
