// Small integer ids that stand for host objects inside one script engine.
#pragma once

#include <typeindex>
#include <vector>

/// Maps ids 1, 2, ... to borrowed objects of a recorded type. Scripts only ever see the ids, so
/// a script can neither read an address nor forge one: an unknown id or a wrong type resolves to
/// null. Thread: that of the owning engine.
class HandleRegistry {
public:
    /// The id of (object, type), registering it when new; 0 for a null object.
    int Register(void* object, std::type_index type);
    /// The object of that id when it was registered with that type, else nullptr.
    void* Resolve(long long id, std::type_index type) const;
    /// Forgets every id; later ids start at 1 again.
    void Clear();

private:
    struct Entry {
        void* object;
        std::type_index type;
    };
    std::vector<Entry> m_entries;  // id n is m_entries[n - 1]
};
