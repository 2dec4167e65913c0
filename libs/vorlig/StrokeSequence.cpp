// The context's stroke sequence: a doubly linked list of owned strokes, kept sorted by layer.
#include "StrokeSequence.h"

#include <memory>

#include "Stroke.h"

StrokeSequence::~StrokeSequence()
{
    Clear();
}

StrokeSequence::Item StrokeSequence::Insert(Item position, Z3dStroke* stroke)
{
    std::unique_ptr<Z3dStroke, void (*)(Z3dStroke*)> owned(stroke, StrokeDestroy);  // freed if the node allocation throws
    const Item at = position == m_items.end() ? m_items.begin() : std::next(position);
    m_live.insert(stroke);
    Item item;
    try {
        item = m_items.insert(at, stroke);
    } catch (...) {
        m_live.erase(stroke);
        throw;
    }
    owned.release();
    return item;
}

StrokeSequence::Item StrokeSequence::Remove(Item item)
{
    Z3dStroke* stroke = *item;
    const Item next = m_items.erase(item);
    m_live.erase(stroke);
    StrokeDestroy(stroke);
    return next;
}

void StrokeSequence::Clear()
{
    while (!m_items.empty()) Remove(m_items.begin());
}
