// The view, pen and brush exports: plain reads and writes of the context under its lock.
#include <cassert>
#include <mutex>

#include "PenBrush.h"
#include "Z3dContext.h"
#include "vorlig.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Through a volatile float: GCC 12's -O3 vectoriser drops a plain double -> float -> double
// round trip for neighbouring fields, storing the unrounded doubles.
double FloatPrecision(double value)
{
    // The volatile store forces a real narrowing: 0.1 comes back as 0.100000001490116..., the
    // float nearest to it.
    volatile float rounded = static_cast<float>(value);
    return rounded;
}

// Shared body of the float setters. field picks one of the context's three-float arrays, and each
// coordinate is narrowed to float under the lock; a null context changes nothing and gives null
// back.
Z3dContext* StoreFloats(Z3dContext* context, float (Z3dContext::*field)[3], const Z3dPoint& p)
{
    if (!context) return nullptr;
    Lock lock(context->mutex);
    float* values = context->*field;
    values[0] = static_cast<float>(p.x);
    values[1] = static_cast<float>(p.y);
    values[2] = static_cast<float>(p.z);
    return context;
}

// Stored as double but rounded to float precision, as callers have always read them back.
Z3dContext* StoreRounded(Z3dContext* context, double (Z3dContext::*field)[3], const Z3dPoint& p)
{
    if (!context) return nullptr;
    Lock lock(context->mutex);
    double* values = context->*field;
    values[0] = FloatPrecision(p.x);
    values[1] = FloatPrecision(p.y);
    values[2] = FloatPrecision(p.z);
    return context;
}

template <typename T>
Z3dPoint Load(Z3dContext* context, T (Z3dContext::*field)[3])
{
    // A null context reads as all zeros with flag 0.
    if (!context) return Z3dPoint{0, 0, 0, 0};
    Lock lock(context->mutex);
    const T* values = context->*field;
    // Float and double arrays both widen to the point's doubles; flag is always 0, as the header
    // says getters return.
    return Z3dPoint{values[0], values[1], values[2], 0};
}

}  // namespace

extern "C" {

Z3D_API Z3dContext* z3dSetViewScale(Z3dContext* context, double scale)
{
    if (!context) return nullptr;
    Lock lock(context->mutex);
    // The double scale is narrowed to float, so z3dGetViewScale returns the rounded value.
    context->viewScale = static_cast<float>(scale);
    return context;
}

Z3D_API float z3dGetViewScale(Z3dContext* context)
{
    // 0.0f for null matches the header's rule that getters return zeros for NULL.
    if (!context) return 0.0f;
    Lock lock(context->mutex);
    return context->viewScale;
}

Z3D_API Z3dContext* z3dSetViewAngle(Z3dContext* context, Z3dPoint angle)
{
    return StoreFloats(context, &Z3dContext::viewAngle, angle);
}

Z3D_API Z3dContext* z3dSetViewOffset(Z3dContext* context, Z3dPoint offset)
{
    return StoreFloats(context, &Z3dContext::viewOffset, offset);
}

// Eye, object and orient keep double storage at float precision, unlike angle and offset, which
// are stored as float.
Z3D_API Z3dContext* z3dSetViewEye(Z3dContext* context, Z3dPoint eye)
{
    return StoreRounded(context, &Z3dContext::eye, eye);
}

Z3D_API Z3dContext* z3dSetViewObject(Z3dContext* context, Z3dPoint object)
{
    return StoreRounded(context, &Z3dContext::object, object);
}

Z3D_API Z3dContext* z3dSetViewOrient(Z3dContext* context, Z3dPoint orient)
{
    return StoreRounded(context, &Z3dContext::orient, orient);
}

Z3D_API Z3dPoint z3dGetViewAngle(Z3dContext* context)
{
    return Load(context, &Z3dContext::viewAngle);
}

Z3D_API Z3dPoint z3dGetViewOffset(Z3dContext* context)
{
    return Load(context, &Z3dContext::viewOffset);
}

Z3D_API Z3dPoint z3dGetViewEye(Z3dContext* context)
{
    return Load(context, &Z3dContext::eye);
}

Z3D_API Z3dPoint z3dGetViewObject(Z3dContext* context)
{
    return Load(context, &Z3dContext::object);
}

Z3D_API Z3dPoint z3dGetViewOrient(Z3dContext* context)
{
    return Load(context, &Z3dContext::orient);
}

Z3D_API Z3dPen* z3dSelectPen(Z3dContext* context, Z3dPen* pen)
{
    if (!context) return nullptr;
    Lock lock(context->mutex);
    Z3dPen* previous = context->pen;
    // A null pen selects the default one. The previous pointer is returned even when it was the
    // default, so a caller can restore it by selecting it again.
    context->pen = pen ? pen : DefaultPen();
    return previous;
}

Z3D_API Z3dBrush* z3dSelectBrush(Z3dContext* context, Z3dBrush* brush)
{
    if (!context) return nullptr;
    Lock lock(context->mutex);
    // The constructor starts pCurBrush at the default brush, and a null argument maps to the
    // default, so the current brush is not expected to be null.
    assert(context->pCurBrush);
    Z3dBrush* previous = context->pCurBrush;
    context->pCurBrush = brush ? brush : DefaultBrush();
    return previous;
}

}  // extern "C"
