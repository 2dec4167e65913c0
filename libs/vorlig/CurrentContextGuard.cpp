// Scoped use of a context by one export: its lock held and its GL context current.
#include "CurrentContextGuard.h"

#include "Z3dContext.h"

CurrentContextGuard::CurrentContextGuard(Z3dContext& context) : m_context(context), m_lock(context.mutex)
{
    if (!m_context.binding) return;
    m_calls = m_context.binding->OpenCalls();
    m_saved = m_context.binding->Current();
    m_ok = m_context.binding->IsOwn(m_saved) || m_context.binding->MakeCurrent();
}

CurrentContextGuard::~CurrentContextGuard()
{
    if (m_context.binding) m_context.binding->Restore(m_saved);
}

void CurrentContextGuard::ForgetOwnContext()
{
    if (m_context.binding && m_context.binding->IsOwn(m_saved)) {
        const unsigned api = m_saved.api;
        m_saved = CurrentGl{};
        m_saved.api = api;
    }
}
