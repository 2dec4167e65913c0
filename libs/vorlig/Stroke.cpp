// A stroke: the record a draw call returns, holding its graph objects in the stroke sequence.
#include "Stroke.h"

#include <GL/gl.h>

#include <atomic>
#include <cassert>
#include <cstring>

#include "GraphObject.h"
#include "Z3dContext.h"

namespace {

// Pre-increment starts serials at 1 and gives each stroke, on any thread, a distinct number.
std::atomic<uint64_t> g_strokeSerial{0};

void FreeObjects(Z3dStroke& stroke)
{
    // Only graph-type objects go through GraphObjectFree; every slot is nulled, so a second call
    // frees nothing again.
    for (Z3dGraphObject*& object : stroke.pObjArray) {
        if (object && object->type == kGotGraph) GraphObjectFree(object);
        object = nullptr;
    }
}

// Graph state every object draws under; popped once the pass ends.
void PushGraphAttributes()
{
    // Everything changed below and by each object's prepare list falls in these attribute groups,
    // so one glPopAttrib restores the caller's state.
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);  // strokes paint in sequence order
}

}  // namespace

StrokePtr StrokeCreate(const Z3dContext* owner, const char* funcName, int layer, int count)
{
    assert(count >= 0);
    // The StrokeDestroy deleter frees the objects if the stroke is dropped before it is inserted.
    StrokePtr stroke(new Z3dStroke, StrokeDestroy);
    stroke->strClassName = kStrokeClassName;
    stroke->strFuncName = funcName;
    stroke->serial = ++g_strokeSerial;
    stroke->layer = layer;
    // A negative count, asserted in debug builds, gives no slots.
    stroke->pObjArray.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
    stroke->owner = owner;
    return stroke;
}

void StrokeReset(Z3dStroke& stroke, int count)
{
    FreeObjects(stroke);
    stroke.pObjArray.resize(static_cast<size_t>(count > 0 ? count : 0), nullptr);
}

void StrokeDestroy(Z3dStroke* stroke)
{
    if (!stroke) return;
    FreeObjects(*stroke);
    delete stroke;
}

bool StrokeAccepts(const Z3dContext& owner, const Z3dStroke* stroke, const char* funcName)
{
    if (!stroke || !owner.strokes.Holds(stroke)) return false;
    // The class name is compared by pointer, not by text, and a stroke made under "undefined"
    // accepts any export name.
    if (stroke->strClassName != kStrokeClassName || stroke->owner != &owner) return false;
    return std::strcmp(stroke->strFuncName, funcName) == 0 || std::strcmp(stroke->strFuncName, "undefined") == 0;
}

Z3dStroke* StrokeInsert(Z3dContext& context, StrokePtr stroke)
{
    Z3dStroke* raw = stroke.get();
    // Ownership passes to the sequence here; the raw pointer stays valid. Each insert becomes the
    // new position, so inserting A then B after P gives P, A, B in call order.
    const StrokeSequence::Item item = context.strokes.Insert(context.insertPosition, stroke.release());
    raw->item = item;
    context.insertPosition = item;
    return raw;
}

void StrokeForgetGl(StrokeSequence& sequence)
{
    for (auto item = sequence.First(); item != sequence.End(); ++item) {
        for (Z3dGraphObject* object : (*item)->pObjArray) {
            // Both names are zeroed so a later GraphObjectFree skips glDeleteLists.
            if (object) object->prepare = object->finish = 0;
        }
    }
}

void DrawStrokes(Z3dContext& context, int filter, StrokeSequence& sequence)
{
    // Attributes are pushed just before the first drawn object, so a pass with nothing visible
    // issues no GL calls and the pop matches only a real push.
    bool pushed = false;
    for (auto item = sequence.First(); item != sequence.End(); ++item) {
        const Z3dStroke& stroke = **item;
        // With filter 2 only layer-2 strokes draw; with 0 or a negative filter every visible
        // stroke draws.
        if (stroke.hidden != 0 || (filter > 0 && stroke.layer != filter)) continue;
        for (const Z3dGraphObject* object : stroke.pObjArray) {
            if (!object || object->type == kGotSkip) continue;
            if (object->type != kGotGraph) {
                assert(!"unknown graph object type");
                continue;
            }
            if (!pushed) {
                PushGraphAttributes();
                pushed = true;
            }
            GraphObjectDraw(context, stroke.layer, *object);
        }
    }
    if (pushed) glPopAttrib();
}
