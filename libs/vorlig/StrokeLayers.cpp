// Layer searches and clearing over the stroke sequence (sorted by layer, then by creation).
#include "StrokeLayers.h"

#include <iterator>

#include "Stroke.h"

namespace {

int LayerOf(StrokeSequence::Item item)
{
    // The item must not be End(); both searches only probe items inside the sequence.
    return (*item)->layer;
}

}  // namespace

// Halving search along the links: the probe distance halves each step, no index is kept.
StrokeSequence::Item FindLayerPosition(StrokeSequence& sequence, int layer)
{
    size_t n = sequence.Count();
    if (n == 0) return sequence.End();
    StrokeSequence::Item candidate = sequence.First();
    // n is the length of the range starting at candidate that still holds the answer. std::next on
    // a list walks link by link, so comparisons are logarithmic but all steps together still walk
    // about Count() links.
    while (n != 1) {
        const size_t half = n / 2;
        const StrokeSequence::Item probe = std::next(candidate, static_cast<std::ptrdiff_t>(half));
        if (layer < LayerOf(probe)) {
            // The answer now lies in [candidate, probe], and a range of two shrinks to candidate
            // alone. Example: with layers 0,1,1,3 and layer 2, the probe at index 2 (layer 1)
            // moves candidate there with n 2, then the probe at index 3 (layer 3) leaves n 1,
            // giving index 2.
            n = n == 2 ? 1 : half + 1;
        } else {
            candidate = probe;
            n -= half;
        }
    }
    // Candidate only moves onto probes not above layer, so only the first item can still be above
    // it here, and then Previous gives End().
    return layer < LayerOf(candidate) ? sequence.Previous(candidate) : candidate;
}

StrokeSequence::Item FindLayerRun(StrokeSequence& sequence, int layer)
{
    size_t n = sequence.Count();
    if (n == 0) return sequence.End();
    StrokeSequence::Item candidate = sequence.Last();
    while (n != 1) {
        const size_t half = n / 2;
        // This mirrors the search above, walking back from the last item toward the first one
        // whose layer is at least layer.
        const StrokeSequence::Item probe = std::prev(candidate, static_cast<std::ptrdiff_t>(half));
        if (LayerOf(probe) < layer) {
            n = n == 2 ? 1 : half + 1;
        } else {
            candidate = probe;
            n -= half;
        }
    }
    if (LayerOf(candidate) == layer) return candidate;
    const StrokeSequence::Item next = std::next(candidate);
    if (next != sequence.End() && LayerOf(next) == layer) return next;
    return sequence.End();
}

int ClearLayer(StrokeSequence& sequence, int layer)
{
    if (sequence.Count() == 0) return 0;
    // A negative layer removes every stroke, whatever layer it carries.
    if (layer < 0) {
        sequence.Clear();
        return 1;
    }
    StrokeSequence::Item item = FindLayerRun(sequence, layer);
    if (item == sequence.End()) return 0;
    while (item != sequence.End() && LayerOf(item) == layer) item = sequence.Remove(item);
    return 1;
}
