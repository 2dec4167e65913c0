// The context exports: create, destroy, clear, flush and the reserved no-op exports.
#include <GL/gl.h>
#include <GL/glu.h>

#include "CurrentContextGuard.h"
#include "Stroke.h"
#include "StrokeLayers.h"
#include "Z3dContext.h"
#include "vorlig.h"

extern "C" {

Z3D_API Z3dContext* z3dCreateContext(Z3dWindow window, int fullScreen)
{
    // Any exception thrown while the context is created becomes a null return, so a C caller gets
    // null on failure and never sees a C++ exception.
    try {
        return ContextCreate(window, fullScreen);
    } catch (...) {  // nothing may unwind into a C caller
        return nullptr;
    }
}

Z3D_API int z3dDestroyContext(Z3dContext* context)
{
    // A null context fails with 0 before anything is locked or released.
    if (!context) return 0;
    return ContextDestroy(context) ? 1 : 0;
}

Z3D_API int z3dFlush(Z3dContext* context)
{
    if (!context) return 0;
    CurrentContextGuard guard(*context);
    if (!guard.Ok()) return 0;
    // The colour is packed with red in the low byte, green in the next and blue in the third;
    // 0x00FF8000 clears to red 0, green 128/255 (about 0.50) and blue 1.0, with alpha always 0.
    const uint32_t background = context->background;
    glClearColor((background & 0xFF) / 255.0f, (background >> 8 & 0xFF) / 255.0f,
                 (background >> 16 & 0xFF) / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The modelview matrix is rebuilt on every flush. GL multiplies each later call on the right,
    // so vertices pass through gluLookAt first, then the scale, then the offset.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(context->viewOffset[0], context->viewOffset[1], context->viewOffset[2]);
    glScalef(context->viewScale, context->viewScale, context->viewScale);
    gluLookAt(context->eye[0], context->eye[1], context->eye[2], context->object[0], context->object[1],
              context->object[2], context->orient[0], context->orient[1], context->orient[2]);
    glColor3f(1.0f, 0.0f, 0.0f);
    DrawStrokes(*context, -1, context->strokes);
    glFlush();
    // The export reports success only when the buffer swap succeeds; errors from the clear and the
    // draw do not change the result.
    return context->binding->SwapBuffers() ? 1 : 0;
}

Z3D_API int z3dClear(Z3dContext* context, int layer, int flush)
{
    if (!context) return 0;
    CurrentContextGuard guard(*context);
    if (!guard.Ok()) return 0;
    // A non-zero result from ClearLayer makes the insert position be looked up again for the
    // context's current layer, so later strokes are placed against the list as it now stands.
    if (ClearLayer(context->strokes, layer) != 0)
        context->insertPosition = FindLayerPosition(context->strokes, context->layer);
    // z3dFlush takes a second guard on this thread while this one is held, which the recursive
    // mutex allows. Its result is ignored, so z3dClear still returns 1.
    if (flush != 0) z3dFlush(context);
    return 1;
}

Z3D_API void z3dErase(Z3dWord, Z3dWord, Z3dWord)
{
}

// Reserved export: it hands the given stroke back unchanged, or null when given null.
Z3D_API Z3dStroke* z3dDrawSurface(Z3dWord, Z3dWord, Z3dWord, Z3dStroke* stroke)
{
    return stroke;
}

Z3D_API Z3dStroke* z3dDrawTriface(Z3dWord, Z3dWord, Z3dWord, Z3dStroke* stroke)
{
    return stroke;
}

}  // extern "C"
