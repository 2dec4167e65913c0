// An allocator for the image-sized buffers of one search, which asks for huge pages where Linux offers them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tremova {

/// A block of `bytes` (a multiple of 2 MiB) that this thread freed from an earlier search, or null. Its pages
/// are already faulted in, so a search over a camera image skips the kernel's zeroing of fresh pages.
void* TakeKeptLargeBlock(std::size_t bytes);
/// Keeps a freed block for the thread's next search; false when the thread holds enough already (the caller
/// frees it).
bool KeepLargeBlock(void* block, std::size_t bytes);

/// Each search fills fresh matrices as large as the image; in 4 KiB pages every page costs a fault on
/// first touch, a noticeable part of a search over a camera image. Buffers of 2 MiB and more are aligned
/// to 2 MiB and marked for huge pages (a hint: the kernel may refuse, nothing else changes), and a thread
/// keeps the last few it freed for its next search. Smaller ones come from operator new. Any thread.
template <typename T> class LargeBufferAllocator {
public:
    using value_type = T;

    LargeBufferAllocator() = default;
    template <typename U> LargeBufferAllocator(const LargeBufferAllocator<U>&) {}

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_alloc();
        }
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHuge) {
            return static_cast<T*>(::operator new(bytes));
        }
        const std::size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
        if (void* kept = TakeKeptLargeBlock(rounded)) {
            return static_cast<T*>(kept);
        }
        void* p = std::aligned_alloc(kHuge, rounded);
        if (!p) {
            throw std::bad_alloc();
        }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHuge) {
            ::operator delete(p);
        } else if (!KeepLargeBlock(p, (bytes + kHuge - 1) / kHuge * kHuge)) {
            std::free(p);
        }
    }

    template <typename U> bool operator==(const LargeBufferAllocator<U>&) const { return true; }
    template <typename U> bool operator!=(const LargeBufferAllocator<U>&) const { return false; }

private:
    static constexpr std::size_t kHuge = std::size_t{2} << 20;
};

/// LargeBufferAllocator that leaves the elements of a vector it sizes unset, for buffers whose parts are
/// written before they are read: the zero fill would cost page faults over parts no search reaches.
template <typename T> struct UnfilledLargeBufferAllocator : LargeBufferAllocator<T> {
    using value_type = T;
    template <typename U> struct rebind {
        using other = UnfilledLargeBufferAllocator<U>;
    };
    UnfilledLargeBufferAllocator() = default;
    template <typename U> UnfilledLargeBufferAllocator(const UnfilledLargeBufferAllocator<U>&) {}
    template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
};

}  // namespace tremova
