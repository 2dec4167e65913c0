// A re-entrant critical section and the scoped lock that holds one for the rest of a scope.
#pragma once

#include <mutex>

/// Like a Windows critical section, the thread that holds it may enter it again.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};

/// Enters the critical section on construction and leaves it on destruction. Not copyable;
/// the section must outlive the lock. Thread: any.
class CScopedLock {
public:
    explicit CScopedLock(CRITICAL_SECTION* section) : m_section(section) { m_section->mutex.lock(); }
    ~CScopedLock() { m_section->mutex.unlock(); }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CRITICAL_SECTION* m_section;
};
