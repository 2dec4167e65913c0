// An allocator for the image-sized buffers of one search, which asks for huge pages where Linux offers them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tremova {

/// Each search fills fresh matrices as large as the image; in 4 KiB pages every page costs a fault on
/// first touch, a noticeable part of a search over a camera image. Buffers of 2 MiB and more are aligned
/// to 2 MiB and marked for huge pages (a hint: the kernel may refuse, nothing else changes). Smaller ones
/// come from operator new. Stateless; any thread.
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
        if (n * sizeof(T) < kHuge) {
            ::operator delete(p);
        } else {
            std::free(p);
        }
    }

    template <typename U> bool operator==(const LargeBufferAllocator<U>&) const { return true; }
    template <typename U> bool operator!=(const LargeBufferAllocator<U>&) const { return false; }

private:
    static constexpr std::size_t kHuge = std::size_t{2} << 20;
};

}  // namespace tremova
