// Scoped use of a context by one export: its lock held and its GL context current.
#pragma once

#include <mutex>

#include "GlBinding.h"

struct Z3dContext;

/// Locks the context, makes its GL context current on the calling thread, and on close gives
/// the thread back what was current before. Nests on one thread.
class CurrentContextGuard {
public:
    explicit CurrentContextGuard(Z3dContext& context);
    ~CurrentContextGuard();
    CurrentContextGuard(const CurrentContextGuard&) = delete;
    CurrentContextGuard& operator=(const CurrentContextGuard&) = delete;

    /// False when the context could not be made current; the export must then fail.
    bool Ok() const { return m_ok; }
    /// Call before the context's GL binding is released, so closing does not revive it.
    void ForgetOwnContext();

private:
    Z3dContext& m_context;
    std::unique_lock<std::recursive_mutex> m_lock;
    std::unique_ptr<GlCallScope> m_calls;  // closed after the thread got its own context back
    CurrentGl m_saved;
    bool m_ok = false;
};
