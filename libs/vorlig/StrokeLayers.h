// Layer searches and clearing over the stroke sequence (sorted by layer, then by creation).
#pragma once

#include "StrokeSequence.h"

/// The last item whose layer is <= layer; End() when the sequence is empty or all are higher.
StrokeSequence::Item FindLayerPosition(StrokeSequence& sequence, int layer);
/// The first item of exactly that layer; End() when there is none.
StrokeSequence::Item FindLayerRun(StrokeSequence& sequence, int layer);
/// Removes the strokes of one layer, or all when layer < 0 (GL current). 0 when the sequence was
/// empty or held no stroke of that layer, else 1.
int ClearLayer(StrokeSequence& sequence, int layer);
