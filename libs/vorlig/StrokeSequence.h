// The context's stroke sequence: a doubly linked list of owned strokes, kept sorted by layer.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_set>

struct Z3dStroke;

/// Owns its strokes and frees them through StrokeDestroy on removal; the context's GL context
/// must be current whenever a stroke with objects is removed. Guarded by the context's lock.
class StrokeSequence {
public:
    using Item = std::list<Z3dStroke*>::iterator;  // End() stands for "no item"

    StrokeSequence() = default;
    StrokeSequence(const StrokeSequence&) = delete;
    StrokeSequence& operator=(const StrokeSequence&) = delete;
    ~StrokeSequence();

    size_t Count() const { return m_items.size(); }
    Item First() { return m_items.begin(); }
    Item Last() { return m_items.empty() ? m_items.end() : std::prev(m_items.end()); }
    Item End() { return m_items.end(); }
    /// The item before `item`, or End() for the first one.
    Item Previous(Item item) { return item == m_items.begin() ? m_items.end() : std::prev(item); }

    /// Takes ownership. With position End() the stroke goes first, otherwise right after position.
    Item Insert(Item position, Z3dStroke* stroke);
    /// Frees the item's stroke and returns the item that followed it.
    Item Remove(Item item);
    /// Frees every stroke.
    void Clear();
    /// Whether `stroke` is one of this sequence's live strokes. Looks at the address only, so a
    /// handle the caller kept after its stroke was freed is safe to ask about.
    bool Holds(const Z3dStroke* stroke) const { return m_live.count(stroke) != 0; }

private:
    std::list<Z3dStroke*> m_items;
    std::unordered_set<const Z3dStroke*> m_live;  // the strokes of m_items, for handle checks
};
