// The drawing context record and its creation and release steps.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "GlBinding.h"
#include "StrokeSequence.h"
#include "vorlig.h"

/// One per z3dCreateContext. Owns its GL binding, logo texture and strokes, never the pens,
/// brushes or window. Every field is guarded by `mutex`, which each export holds.
struct Z3dContext {
    int width = 0;
    int height = 0;
    int fullScreen = 0;
    uint32_t background = 0;   // red in the low byte; flushes clear to it
    unsigned zikLogo = 0;      // logo texture, 0 until built
    Z3dPen* pen = nullptr;
    Z3dBrush* pCurBrush = nullptr;
    int layer = 0;             // layer of every new stroke
    float transparency = 0.0f;
    int flags = 3;             // 1 smooth lines, 2 nicest smoothing hints
    float viewScale = 1.0f;
    float viewAngle[3] = {0, 0, 0};
    float viewOffset[3] = {0, 0, 0};
    double eye[3] = {100, 0, 0};
    double object[3] = {0, 0, 1};
    double orient[3] = {100, 0, 0};
    Z3dWindow window = 0;
    std::unique_ptr<GlBinding> binding;
    StrokeSequence strokes;
    StrokeSequence::Item insertPosition;  // the next stroke goes after it; End() = first
    int glVersion = 0;                    // major * 65536 + minor
    std::recursive_mutex mutex;           // guards everything above

    Z3dContext();
    ~Z3dContext();
};

/// Builds a complete context on the window, or null (last error -3 when it is not a window).
Z3dContext* ContextCreate(Z3dWindow window, int fullScreen);
/// Frees strokes, texture, GL context and the record; false when the context could not be made
/// current (everything is released all the same).
bool ContextDestroy(Z3dContext* context);
/// Puts new strokes on `layer` from now on, inserting after the last stroke not above it.
void ContextSetLayer(Z3dContext& context, int layer);
