/* vorlig: C interface of the 3D drawing library (contexts, view, pens and brushes, strokes). */
#ifndef VORLIG_H
#define VORLIG_H

#include <stdint.h>

#if defined(__GNUC__)
#define Z3D_API __attribute__((visibility("default")))
#else
#define Z3D_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Every export may be called from any thread; one context serialises its callers with its own
 * lock. Between calls no GL context of the library is current on the caller's thread: each
 * export that needs its context makes it current and restores what was current before.
 * With GLX the library draws through an X connection of its own: an X error of its calls (a
 * window the caller has destroyed) makes the export fail and never reaches the caller's X error
 * handler, nor Xlib's default one, which would end the process. While an export runs, the
 * library's handler is installed process-wide and passes errors of other displays on to the
 * handler installed before it. */

/** The window to draw into. With the GLX backend (the default) an X11 Window id on the display
 *  named by DISPLAY; its visual must be GL-capable. When the process runs with
 *  EGL_PLATFORM=surfaceless the library draws off screen, and the window handle is the address
 *  of a Z3dOffscreen giving the size of the surface (read only during z3dCreateContext). */
typedef unsigned long Z3dWindow;

typedef struct Z3dOffscreen {
    int width;  /* pixels, > 0 */
    int height; /* pixels, > 0 */
} Z3dOffscreen;

typedef struct Z3dContext Z3dContext; /* opaque; made by z3dCreateContext */
typedef struct Z3dStroke Z3dStroke;   /* opaque; owned by its context until cleared */

/** A view value. Getters return flag 0; setters ignore it. */
typedef struct Z3dPoint {
    double x, y, z;
    int flag;
} Z3dPoint;

/** Caller-owned pen; the library keeps only the pointer while it is selected.
 *  color: red in the low byte, then green, then blue. style (low 16 bits): 0 solid,
 *  1, 2, 3 dashed patterns, any other value solid. */
typedef struct Z3dPen {
    int width;
    uint32_t color;
    int style;
} Z3dPen;

/** Caller-owned brush; spacing of hatch lines in pixels (at least 1), hatch 0 none or 1 to 7. */
typedef struct Z3dBrush {
    int spacing;
    int hatch;
    uint32_t color;
} Z3dBrush;

/** A machine word of the reserved exports. */
typedef intptr_t Z3dWord;

/** New context on the window; NULL on failure (last error -3 when the window is not one). */
Z3D_API Z3dContext* z3dCreateContext(Z3dWindow window, int fullScreen);
/** Frees every stroke and the context. 0 for NULL, or when the context could not be made current
 *  (the context is released all the same); non-zero otherwise. */
Z3D_API int z3dDestroyContext(Z3dContext* context);
/** Removes one layer's strokes (all when layer < 0), then flushes when flush != 0.
 *  Non-zero on success, 0 for NULL or when the context could not be made current. */
Z3D_API int z3dClear(Z3dContext* context, int layer, int flush);
/** Reserved; does nothing. */
Z3D_API void z3dErase(Z3dWord a, Z3dWord b, Z3dWord c);
/** Redraws every visible stroke and shows the picture; the result of the buffer swap, 0 for NULL
 *  or when the window is gone. */
Z3D_API int z3dFlush(Z3dContext* context);

/* View: setters return the context (NULL ignored, NULL returned), getters zeros for NULL.
 * Scale, angle and offset are stored as float; eye, object and orient are rounded to float. */
Z3D_API Z3dContext* z3dSetViewScale(Z3dContext* context, double scale);
Z3D_API float z3dGetViewScale(Z3dContext* context);
Z3D_API Z3dContext* z3dSetViewAngle(Z3dContext* context, Z3dPoint angle);
Z3D_API Z3dContext* z3dSetViewOffset(Z3dContext* context, Z3dPoint offset);
Z3D_API Z3dContext* z3dSetViewEye(Z3dContext* context, Z3dPoint eye);
Z3D_API Z3dContext* z3dSetViewObject(Z3dContext* context, Z3dPoint object);
Z3D_API Z3dContext* z3dSetViewOrient(Z3dContext* context, Z3dPoint orient);
Z3D_API Z3dPoint z3dGetViewAngle(Z3dContext* context);
Z3D_API Z3dPoint z3dGetViewOffset(Z3dContext* context);
Z3D_API Z3dPoint z3dGetViewEye(Z3dContext* context);
Z3D_API Z3dPoint z3dGetViewObject(Z3dContext* context);
Z3D_API Z3dPoint z3dGetViewOrient(Z3dContext* context);

/** Selects the pen (NULL: the library's default pen, width 1, white, solid) and returns the one
 *  selected before; NULL for a NULL context. */
Z3D_API Z3dPen* z3dSelectPen(Z3dContext* context, Z3dPen* pen);
/** Same for the brush (default: spacing 9, no hatch, black). */
Z3D_API Z3dBrush* z3dSelectBrush(Z3dContext* context, Z3dBrush* brush);

/* Draw calls store a stroke with the current pen and return it; nothing shows before z3dFlush.
 * Passing back a stroke that the same export returned for this context replaces its shape in
 * place. NULL on failure (NULL context, a foreign stroke, no memory); a failed call changes
 * nothing. Cloud calls with count <= 0 return the given stroke unchanged. */
Z3D_API Z3dStroke* z3dDrawPoint(Z3dContext* context, double x, double y, double z, Z3dStroke* stroke);
Z3D_API Z3dStroke* z3dDrawLine(Z3dContext* context, double x1, double y1, double z1, double x2,
                               double y2, double z2, Z3dStroke* stroke);
Z3D_API Z3dStroke* z3dDrawLineE1(Z3dContext* context, double x1, double y1, double z1, double x2,
                                 double y2, double z2, Z3dStroke* stroke);
Z3D_API Z3dStroke* z3dDrawLineE2(Z3dContext* context, float x1, float y1, float z1, float x2,
                                 float y2, float z2, Z3dStroke* stroke);
Z3D_API Z3dStroke* z3dDrawLineE3(Z3dContext* context, int x1, int y1, int z1, int x2, int y2,
                                 int z2, Z3dStroke* stroke);
/** points: count (x, y, z) triples. */
Z3D_API Z3dStroke* z3dDrawCloud(Z3dContext* context, const double* points, int count, Z3dStroke* stroke);
Z3D_API Z3dStroke* z3dDrawCloudE1(Z3dContext* context, const float* points, int count, Z3dStroke* stroke);
Z3D_API Z3dStroke* z3dDrawCloudE2(Z3dContext* context, const int* points, int count, Z3dStroke* stroke);
/** Reserved; draw nothing and return the fourth argument. */
Z3D_API Z3dStroke* z3dDrawSurface(Z3dWord a, Z3dWord b, Z3dWord c, Z3dStroke* stroke);
Z3D_API Z3dStroke* z3dDrawTriface(Z3dWord a, Z3dWord b, Z3dWord c, Z3dStroke* stroke);

#ifdef __cplusplus
}
#endif

#endif
