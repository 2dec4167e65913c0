// The draw exports: each builds one graph object with the current pen into a new or given stroke.
#include "CurrentContextGuard.h"
#include "GraphObject.h"
#include "Stroke.h"
#include "Z3dContext.h"
#include "vorlig.h"

namespace {

// The object is built before the stroke is touched, so a failed call leaves no stroke without
// its object and a given stroke keeps its old shape.
template <typename T>
Z3dStroke* DrawInto(Z3dContext* context, const char* funcName, int shape, const T* xyz, int count,
                    Z3dStroke* stroke)
{
    // A null context yields null before any lock is taken or any stroke is touched.
    if (!context) return nullptr;
    try {
        // The guard holds the context's lock and keeps its GL context current until the function
        // returns by any path, including the catch.
        CurrentContextGuard guard(*context);
        if (!guard.Ok()) return nullptr;
        // A stroke passed in must pass StrokeAccepts for this export's name; otherwise the call
        // returns null and the stroke is left as it was.
        if (stroke && !StrokeAccepts(*context, stroke, funcName)) return nullptr;
        GraphObjectPtr object = BuildPoints(*context, *context->pen, shape, xyz, count);
        if (!object) return nullptr;
        if (stroke) {
            // The given stroke is cut down to a single object slot. The release hands ownership of
            // the new object to that slot, so the unique pointer no longer deletes it.
            StrokeReset(*stroke, 1);
            stroke->pObjArray[0] = object.release();
            return stroke;
        }
        // A new stroke goes on the context's current layer with one slot. StrokeInsert takes
        // ownership, and its return value is what the caller gets.
        StrokePtr fresh = StrokeCreate(context, funcName, context->layer, 1);
        fresh->pObjArray[0] = object.release();
        return StrokeInsert(*context, std::move(fresh));
    } catch (...) {  // out of memory: nothing may unwind into a C caller
        return nullptr;
    }
}

template <typename T>
Z3dStroke* DrawSegment(Z3dContext* context, const char* funcName, T x1, T y1, T z1, T x2, T y2, T z2,
                       Z3dStroke* stroke)
{
    // The two endpoints are packed as consecutive x, y, z triples, which is why the count passed
    // on is 2 while the array holds 6 values.
    const T xyz[6] = {x1, y1, z1, x2, y2, z2};
    return DrawInto(context, funcName, kShapeSegments, xyz, 2, stroke);
}

template <typename T>
Z3dStroke* DrawCloud(Z3dContext* context, const char* funcName, const T* points, int count, Z3dStroke* stroke)
{
    // With no points the call returns the given stroke, or null, without checking the context or
    // taking its lock. For example, count 0 with stroke S returns S unchanged.
    if (count <= 0) return stroke;
    // Points are read only after count has been checked, so a null array is an error only when
    // count is positive.
    if (!points) return nullptr;
    return DrawInto(context, funcName, kShapePoints, points, count, stroke);
}

}  // namespace

extern "C" {

Z3D_API Z3dStroke* z3dDrawPoint(Z3dContext* context, double x, double y, double z, Z3dStroke* stroke)
{
    const double xyz[3] = {x, y, z};
    return DrawInto(context, "z3dDrawPoint", kShapePoints, xyz, 1, stroke);
}

// The four line exports differ only in the coordinate type deduced for T (double, double, float,
// int) and in the name handed to StrokeAccepts and StrokeCreate.
Z3D_API Z3dStroke* z3dDrawLine(Z3dContext* context, double x1, double y1, double z1, double x2, double y2,
                               double z2, Z3dStroke* stroke)
{
    return DrawSegment(context, "z3dDrawLine", x1, y1, z1, x2, y2, z2, stroke);
}

Z3D_API Z3dStroke* z3dDrawLineE1(Z3dContext* context, double x1, double y1, double z1, double x2, double y2,
                                 double z2, Z3dStroke* stroke)
{
    return DrawSegment(context, "z3dDrawLineE1", x1, y1, z1, x2, y2, z2, stroke);
}

Z3D_API Z3dStroke* z3dDrawLineE2(Z3dContext* context, float x1, float y1, float z1, float x2, float y2,
                                 float z2, Z3dStroke* stroke)
{
    return DrawSegment(context, "z3dDrawLineE2", x1, y1, z1, x2, y2, z2, stroke);
}

Z3D_API Z3dStroke* z3dDrawLineE3(Z3dContext* context, int x1, int y1, int z1, int x2, int y2, int z2,
                                 Z3dStroke* stroke)
{
    return DrawSegment(context, "z3dDrawLineE3", x1, y1, z1, x2, y2, z2, stroke);
}

// points holds count x, y, z triples, three values per point, as the single-point and segment
// calls show.
Z3D_API Z3dStroke* z3dDrawCloud(Z3dContext* context, const double* points, int count, Z3dStroke* stroke)
{
    return DrawCloud(context, "z3dDrawCloud", points, count, stroke);
}

Z3D_API Z3dStroke* z3dDrawCloudE1(Z3dContext* context, const float* points, int count, Z3dStroke* stroke)
{
    return DrawCloud(context, "z3dDrawCloudE1", points, count, stroke);
}

Z3D_API Z3dStroke* z3dDrawCloudE2(Z3dContext* context, const int* points, int count, Z3dStroke* stroke)
{
    return DrawCloud(context, "z3dDrawCloudE2", points, count, stroke);
}

}  // extern "C"
