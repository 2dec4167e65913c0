// Graph objects: a shape's points, colour and the pen or brush state compiled into display lists.
#include "GraphObject.h"

#include <GL/gl.h>

#include <cassert>
#include <cmath>

#include "GlErrors.h"
#include "GraphState.h"
#include "Z3dContext.h"

namespace {

// Maps transparency to alpha with rounding: 0 gives 255, 1 gives 0, and 0.5 gives floor(127.5 +
// 0.5) = 128.
uint8_t AlphaOf(float transparency)
{
    return static_cast<uint8_t>(std::floor((1.0f - transparency) * 255.0f + 0.5f));
}

// Vertices go straight from the stored (x, y, z) floats; only x and y are sent, so every shape
// lands in the fixed orthographic box whatever the view holds.
void DrawArray(GLenum mode, const float* xyz, int first, int count)
{
    // The vertex array is enabled only for this one draw, so no pointer into the object's points
    // stays set once it returns.
    glEnableClientState(GL_VERTEX_ARRAY);
    // A stride of three floats steps over each stored z, so only x and y reach GL.
    glVertexPointer(2, GL_FLOAT, 3 * sizeof(float), xyz);
    glDrawArrays(mode, first, count);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Shapes of up to two points that cannot form their own primitive fall back to points or a segment.
bool DrawDegenerate(const float* xyz, int n)
{
    // Zero points draw nothing and one point draws a single dot.
    if (n <= 1) {
        DrawArray(GL_POINTS, xyz, 0, n);
        return true;
    }
    if (n == 2) {
        DrawArray(GL_LINES, xyz, 0, 2);
        return true;
    }
    return false;
}

void DrawPolygon(const float* xyz, int n)
{
    glBegin(GL_POLYGON);
    for (int i = 0; i < n; ++i) glVertex2f(xyz[3 * i], xyz[3 * i + 1]);
    glEnd();
}

// An unknown kind asserts in debug builds and draws nothing otherwise.
void DrawShape(int shape, const float* xyz, int n)
{
    switch (shape) {
    case kShapePoints: DrawArray(GL_POINTS, xyz, 0, n); break;
    case kShapeSegments:
        assert(n % 2 == 0);
        // An odd trailing point has no partner and is dropped, so five points draw two segments.
        DrawArray(GL_LINES, xyz, 0, n - n % 2);
        break;
    case kShapePolyline:
        if (n <= 1) DrawArray(GL_POINTS, xyz, 0, n);
        else DrawArray(GL_LINE_STRIP, xyz, 0, n);
        break;
    case kShapeClosedPolyline:
        if (!DrawDegenerate(xyz, n)) DrawArray(GL_LINE_LOOP, xyz, 0, n);
        break;
    case kShapePolygon: DrawPolygon(xyz, n); break;
    case kShapeRectangle:
        assert(n == 4);
        // The rectangle spans the x, y of point 0 and point 2, the diagonal corners of the four
        // points; points 1 and 3 are not read, and any other count draws nothing in release
        // builds.
        if (n == 4) glRectf(xyz[0], xyz[1], xyz[6], xyz[7]);
        break;
    case kShapeTriangleFan:
        if (!DrawDegenerate(xyz, n)) DrawArray(GL_TRIANGLE_FAN, xyz, 0, n);
        break;
    case kShapeTriangleStrip:
        if (!DrawDegenerate(xyz, n)) DrawArray(GL_TRIANGLE_STRIP, xyz, 0, n);
        break;
    case kShapeTriangles:
        assert(n <= 2 || n % 3 == 0);
        // Points that do not complete a triangle are dropped, so seven points draw two triangles.
        if (!DrawDegenerate(xyz, n)) DrawArray(GL_TRIANGLES, xyz, 0, n - n % 3);
        break;
    default: assert(!"unknown shape kind"); break;
    }
}

}  // namespace

// Lists are deleted only when their names are non-zero, so an object whose names StrokeForgetGl
// cleared is freed without any GL call.
void GraphObjectFree(Z3dGraphObject* object)
{
    assert(object);
    if (!object) return;
    if (object->prepare != 0) glDeleteLists(object->prepare, 1);
    if (object->finish != 0) glDeleteLists(object->finish, 1);
    delete object;
}

GraphObjectPtr GraphObjectCreate(const Z3dContext& context, int shape, uint32_t color)
{
    // Red, green and blue come from the pen colour here; GraphObjectPrepare replaces them with the
    // brush colour for filled shapes.
    GraphObjectPtr object(new Z3dGraphObject);
    object->transparency = context.transparency;
    object->shape = shape;
    // Red is the low byte, as PackRgb packs it: 0x0000FF gives red 255 and blue 0.
    object->color[0] = static_cast<uint8_t>(color & 0xFF);
    object->color[1] = static_cast<uint8_t>(color >> 8 & 0xFF);
    object->color[2] = static_cast<uint8_t>(color >> 16 & 0xFF);
    object->color[3] = AlphaOf(context.transparency);
    return object;
}

bool GraphObjectPrepare(const Z3dContext& context, const Z3dPen& pen, int shape, Z3dGraphObject& object)
{
    assert(object.type == kGotGraph);
    // glGenLists returns 0 on failure, which callers read as no object.
    object.prepare = glGenLists(1);
    if (object.prepare == 0) return false;
    // Alpha is taken from the object's own transparency, so it matches what GraphObjectCreate
    // stored even if the context has changed since.
    object.color[3] = AlphaOf(object.transparency);
    glNewList(object.prepare, GL_COMPILE);
    // Points and the three line kinds (segments, polyline, closed polyline) take the pen; polygon,
    // rectangle and the triangle kinds take the context's current brush.
    if (shape == kShapePoints) {
        SetPointState(context, pen);
    } else if (shape <= kShapeClosedPolyline) {
        SetLineState(context, pen);
    } else {
        assert(context.pCurBrush);
        const uint32_t color = context.pCurBrush->color;
        object.color[0] = static_cast<uint8_t>(color & 0xFF);
        object.color[1] = static_cast<uint8_t>(color >> 8 & 0xFF);
        object.color[2] = static_cast<uint8_t>(color >> 16 & 0xFF);
        SetFillState(context, *context.pCurBrush);
    }
    glEndList();
    return true;
}

bool GraphObjectFinish(const Z3dContext&, const Z3dPen&, int, Z3dGraphObject& object)
{
    // The finish list holds no commands; GraphObjectDraw calls it after the shape.
    object.finish = glGenLists(1);
    CheckGlError();
    if (object.finish == 0) return false;
    glNewList(object.finish, GL_COMPILE);
    glEndList();
    CheckGlError();
    return true;
}

int GraphObjectDraw(const Z3dContext&, int, const Z3dGraphObject& object)
{
    assert(object.type == kGotGraph && object.prepare != 0);
    // Order matters: the prepare list sets pen or brush state, then the colour is set (it is not
    // in the list), then the matrix is reset, then the shape is drawn, then the finish list runs.
    glCallList(object.prepare);
    glColor4ubv(object.color);
    // Resetting the current matrix keeps transforms left by earlier drawing from moving the shape.
    glLoadIdentity();
    DrawShape(object.shape, object.pPointArray.data(), object.pointCount);
    glCallList(object.finish);
    return 1;
}

// On any failure the partly built object is released by the GraphObjectPtr deleter, which also
// deletes a prepare list already compiled. xyz must hold count * 3 values: count 4 copies 12
// values, each converted to float.
template <typename T>
GraphObjectPtr BuildPoints(const Z3dContext& context, const Z3dPen& pen, int shape, const T* xyz, int count)
{
    GraphObjectPtr object = GraphObjectCreate(context, shape, pen.color);
    if (!GraphObjectPrepare(context, pen, shape, *object)) return nullptr;
    object->pPointArray.resize(static_cast<size_t>(count) * 3);
    for (size_t i = 0; i < object->pPointArray.size(); ++i) object->pPointArray[i] = static_cast<float>(xyz[i]);
    object->pointCount = count;
    if (!GraphObjectFinish(context, pen, shape, *object)) return nullptr;
    return object;
}

// These explicit instantiations match the extern declarations in the header, so double, float and
// int are the only element types that link.
template GraphObjectPtr BuildPoints<double>(const Z3dContext&, const Z3dPen&, int, const double*, int);
template GraphObjectPtr BuildPoints<float>(const Z3dContext&, const Z3dPen&, int, const float*, int);
template GraphObjectPtr BuildPoints<int>(const Z3dContext&, const Z3dPen&, int, const int*, int);
