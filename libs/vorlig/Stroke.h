// A stroke: the record a draw call returns, holding its graph objects in the stroke sequence.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "StrokeSequence.h"

struct Z3dContext;
struct Z3dGraphObject;

/// Owned by its context's sequence once inserted; every field is guarded by the context's lock.
struct Z3dStroke {
    const char* strClassName = nullptr;  // always kStrokeClassName
    const char* strFuncName = nullptr;   // the export that made it
    uint64_t serial = 0;                 // process-wide creation number, first 1
    int layer = 0;
    int hidden = 0;                      // non-zero: kept but not drawn
    StrokeSequence::Item item{};         // its place in the sequence once inserted
    std::vector<Z3dGraphObject*> pObjArray;  // owned objects; null slots allowed while building
    const Z3dContext* owner = nullptr;   // the context whose GL lists its objects use
};

inline constexpr const char kStrokeClassName[] = "zik_class_stroke";

using StrokePtr = std::unique_ptr<Z3dStroke, void (*)(Z3dStroke*)>;

/// A new stroke of `count` empty slots. Thread-safe serial numbering.
StrokePtr StrokeCreate(const Z3dContext* owner, const char* funcName, int layer, int count);
/// Frees every object (GL current) and resizes to `count` empty slots; layer, serial, item stay.
void StrokeReset(Z3dStroke& stroke, int count);
/// Frees the objects (GL current), then the stroke; null is ignored.
void StrokeDestroy(Z3dStroke* stroke);
/// Whether the handle `stroke` names a live stroke of `owner` that `funcName` may draw into again.
/// A handle freed by a clear, or one of another context, is refused without being read.
bool StrokeAccepts(const Z3dContext& owner, const Z3dStroke* stroke, const char* funcName);
/// Inserts after the context's insert position (first when none) and makes it the new position.
Z3dStroke* StrokeInsert(Z3dContext& context, StrokePtr stroke);
/// Drops the GL list names of every object, for when the GL context is already gone.
void StrokeForgetGl(StrokeSequence& sequence);
/// Draws the visible strokes: all layers when filter <= 0, else only that layer. GL current.
void DrawStrokes(Z3dContext& context, int filter, StrokeSequence& sequence);
