// Pen and brush state of graph objects, issued while their prepare list is being compiled.
#include "GraphState.h"

#include <GL/gl.h>

#include <algorithm>

#include "GlErrors.h"
#include "HatchMask.h"
#include "PenBrush.h"
#include "Z3dContext.h"

namespace {

constexpr int kFlagSmoothLines = 1;
constexpr int kFlagNicestHints = 2;
// Versions are encoded as major * 65536 + minor, so 3.0 is 196608 and 3.1 compares above it.
constexpr int kGlVersion30 = 3 * 65536 + 0;

GLenum HintOf(const Z3dContext& context)
{
    return (context.flags & kFlagNicestHints) != 0 ? GL_NICEST : GL_FASTEST;
}

}  // namespace

// Pending errors are cleared first so CheckGlError reports only this state's calls; the range
// starts at 1 to 1 in case the query writes nothing.
void SetPointState(const Z3dContext& context, const Z3dPen& pen)
{
    ClearGlErrors();
    glEnable(GL_POINT_SMOOTH);
    GLfloat range[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    // Clamping to max(low, high) keeps std::clamp's bounds ordered; a pen width of 0 with a range
    // of 1 to 10 gives size 1.
    const float size = std::clamp(static_cast<float>(pen.width), range[0], std::max(range[0], range[1]));
    glHint(GL_POINT_SMOOTH_HINT, HintOf(context));
    glPointSize(size);
    CheckGlError();
}

void SetLineState(const Z3dContext& context, const Z3dPen& pen)
{
    ClearGlErrors();
    GLfloat range[2] = {1.0f, 1.0f};
    if ((context.flags & kFlagSmoothLines) != 0) {
        glEnable(GL_LINE_SMOOTH);
        glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    } else {
        glDisable(GL_LINE_SMOOTH);
        // Without smoothing, contexts newer than 3.0 are asked for the aliased range instead.
        glGetFloatv(context.glVersion <= kGlVersion30 ? GL_LINE_WIDTH_RANGE : GL_ALIASED_LINE_WIDTH_RANGE, range);
    }
    const float width = std::clamp(static_cast<float>(pen.width), range[0], std::max(range[0], range[1]));
    glHint(GL_LINE_SMOOTH_HINT, HintOf(context));
    glLineWidth(width);
    CheckGlError();
    const uint16_t pattern = PenStipplePattern(pen.style);
    if (pattern == 0) {
        glDisable(GL_LINE_STIPPLE);
    } else {
        glEnable(GL_LINE_STIPPLE);
        // The repeat factor scales dashes with the pen width: width 3 stretches each pattern bit
        // over 3 pixels, and width 0 uses 1.
        glLineStipple(std::max(pen.width, 1), pattern);
    }
}

void SetFillState(const Z3dContext& context, const Z3dBrush& brush)
{
    ClearGlErrors();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Hatch 0 means a plain fill with no stipple.
    if (brush.hatch != 0) {
        HatchMask mask{};  // per call: the stipple is copied into the list, nothing is shared
        BuildHatchMask(mask, brush.hatch, brush.spacing, true);
        glEnable(GL_POLYGON_STIPPLE);
        glPolygonStipple(mask.data());
    } else {
        glDisable(GL_POLYGON_STIPPLE);
    }
    glHint(GL_POLYGON_SMOOTH_HINT, HintOf(context));
    CheckGlError();
}
