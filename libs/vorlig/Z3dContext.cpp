// The drawing context record and its creation and release steps.
#include "Z3dContext.h"

#include <GL/gl.h>

#include <cstdio>

#include "CurrentContextGuard.h"
#include "FaultLog.h"
#include "LogoTexture.h"
#include "PenBrush.h"
#include "Stroke.h"
#include "StrokeLayers.h"

namespace {

std::mutex g_loaderMutex;    // guards g_loaderStarted
// This flag is process-wide, not per context: whichever context binds first starts the loader.
bool g_loaderStarted = false;

// Once per process, by the first context that binds; a failed start is tried again next time.
bool StartLoaderOnce(GlBinding& binding)
{
    std::lock_guard<std::mutex> lock(g_loaderMutex);
    // Only a successful start is remembered, so after a failure the next binding tries again.
    if (!g_loaderStarted) g_loaderStarted = binding.StartLoader();
    return g_loaderStarted;
}

// These are GL calls, so a context must be current; the only caller runs this inside a
// CurrentContextGuard.
void ContextSetDefaults()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.156f, 0.156f, 0.168f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Fixed orthographic box reaching 500 units on each side of the origin along every axis.
    glOrtho(-500, 500, -500, 500, -500, 500);
    glMatrixMode(GL_MODELVIEW);
}

int ReadGlVersion()
{
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    if (!text || std::sscanf(text, "%d.%d", &major, &minor) != 2) return 0;
    // For "4.6 ..." this gives 4 * 65536 + 6 = 262150; an absent or unreadable string gives 0.
    return major * 65536 + minor;
}

bool ContextBindWindow(Z3dContext& context, Z3dWindow window)
{
    bool notAWindow = false;
    if (!context.binding->Bind(window, context.fullScreen != 0, context.width, context.height, notAWindow)) {
        // Only the not-a-window case sets an error code; other bind failures leave the 0 that
        // ContextCreate set.
        if (notAWindow) zkeSetLastError(-3);
        return false;
    }
    context.window = window;
    // The guard keeps this context current until the function returns, so the loader start, the
    // defaults and the version read all run against it.
    CurrentContextGuard guard(context);
    if (!guard.Ok() || !StartLoaderOnce(*context.binding)) return false;
    ContextSetDefaults();
    context.glVersion = ReadGlVersion();
    return true;
}

}  // namespace

// strokes is declared before insertPosition, so strokes.End() is valid here, and the first stroke
// goes first.
Z3dContext::Z3dContext() : pen(DefaultPen()), pCurBrush(DefaultBrush()), insertPosition(strokes.End())
{
}

Z3dContext::~Z3dContext() = default;

Z3dContext* ContextCreate(Z3dWindow window, int fullScreen)
{
    // Reset first so that a -3 from an earlier call does not stick to this one.
    zkeSetLastError(0);
    // The unique_ptr deletes the record on each early return below.
    std::unique_ptr<Z3dContext> context(new Z3dContext);
    context->fullScreen = fullScreen;
    context->binding = CreateGlBinding();
    if (!ContextBindWindow(*context, window)) return nullptr;  // the binding releases itself
    {
        CurrentContextGuard guard(*context);
        if (!guard.Ok()) return nullptr;
        BuildLogoTexture(*context);
    }
    // Ownership passes to the caller, who frees the context through ContextDestroy.
    return context.release();
}

bool ContextDestroy(Z3dContext* context)
{
    bool wasCurrent = false;
    {
        CurrentContextGuard guard(*context);
        wasCurrent = guard.Ok();
        // Without a current context the strokes' GL objects cannot be deleted, so the strokes drop
        // them before Clear frees them.
        if (!wasCurrent) StrokeForgetGl(context->strokes);  // the lists go with the GL context
        context->strokes.Clear();
        if (wasCurrent && context->zikLogo != 0) glDeleteTextures(1, &context->zikLogo);
        context->zikLogo = 0;
        guard.ForgetOwnContext();
        context->binding->Release();
    }
    // The record is deleted only after the guard's block has ended, since the guard refers to the
    // context.
    delete context;
    return wasCurrent;
}

void ContextSetLayer(Z3dContext& context, int layer)
{
    std::lock_guard<std::recursive_mutex> lock(context.mutex);
    context.layer = layer;
    // This is End() when every stored stroke is above layer, so the next stroke then goes first.
    context.insertPosition = FindLayerPosition(context.strokes, layer);
}
