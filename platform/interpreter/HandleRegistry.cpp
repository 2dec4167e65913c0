// Registry of script handles: ids in, borrowed objects out, checked by type.
#include "HandleRegistry.h"

// The linear search returns the existing id when the same object comes back with the same type.
// The same address with another type gets a new id. Ids are index plus one, so the first object
// gets 1 and 0 stays free for null.
int HandleRegistry::Register(void* object, std::type_index type)
{
    if (!object) return 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].object == object && m_entries[i].type == type) return static_cast<int>(i + 1);
    m_entries.push_back({object, type});
    return static_cast<int>(m_entries.size());
}

void* HandleRegistry::Resolve(long long id, std::type_index type) const
{
    // The range is checked before indexing. Taking a long long lets a negative or huge script
    // number be rejected here rather than narrowed.
    if (id < 1 || id > static_cast<long long>(m_entries.size())) return nullptr;
    const Entry& e = m_entries[static_cast<std::size_t>(id - 1)];
    return e.type == type ? e.object : nullptr;
}

void HandleRegistry::Clear() { m_entries.clear(); }
