// Happens-before marks for ThreadSanitizer where the ordering comes from Qt's event queue.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define QUEL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUEL_TSAN 1
#endif
#endif

#ifdef QUEL_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

/// ThreadSanitizer does not see the lock inside QCoreApplication::postEvent as ordering the
/// poster's writes before the receiver's reads; these say so (nothing in other builds).
inline void TsanReleaseBeforePost(const void* addr)
{
#ifdef QUEL_TSAN
    __tsan_release(const_cast<void*>(addr));
#else
    (void)addr;
#endif
}
inline void TsanAcquireOnReceipt(const void* addr)
{
#ifdef QUEL_TSAN
    __tsan_acquire(const_cast<void*>(addr));
#else
    (void)addr;
#endif
}
