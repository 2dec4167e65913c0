// An image whose last byte is the last before an inaccessible page, so that a kernel reading one byte past
// what it may faults in the test instead of passing by luck.
#pragma once

#include "tremova.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <random>

namespace tremova_test {

/// Rows widthStep apart (0: width); the last row ends on the page boundary.
class GuardedImage {
public:
    GuardedImage(int width, int height, int widthStep = 0, int type = RIT_GRAY)
        : m_width(width), m_height(height), m_widthStep(widthStep > 0 ? widthStep : width), m_type(type)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t bytes =
            static_cast<std::size_t>(m_widthStep) * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width);
        m_mapped = (bytes + page - 1) / page * page + page;
        void* p = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            return;
        }
        m_base = static_cast<unsigned char*>(p);
        mprotect(m_base + m_mapped - page, page, PROT_NONE);
        m_pixels = m_base + (m_mapped - page - bytes);
    }
    ~GuardedImage()
    {
        if (m_base) {
            munmap(m_base, m_mapped);
        }
    }
    GuardedImage(const GuardedImage&) = delete;
    GuardedImage& operator=(const GuardedImage&) = delete;

    bool Valid() const { return m_pixels != nullptr; }
    unsigned char* Pixels() const { return m_pixels; }
    unsigned char* At(int x, int y) const { return m_pixels + static_cast<std::ptrdiff_t>(y) * m_widthStep + x; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    ZkImageData Data() const { return ZkImageData{m_pixels, m_height, m_width, m_widthStep, m_type}; }
    /// Every pixel of a dense image (rows width apart) drawn from lo .. hi.
    void FillUniform(std::mt19937& rng, int lo, int hi)
    {
        std::uniform_int_distribution<int> pixel(lo, hi);
        for (int p = 0; p < m_width * m_height; ++p) {
            m_pixels[p] = static_cast<unsigned char>(pixel(rng));
        }
    }

private:
    int m_width;
    int m_height;
    int m_widthStep;
    int m_type;
    std::size_t m_mapped = 0;
    unsigned char* m_base = nullptr;
    unsigned char* m_pixels = nullptr;
};

}  // namespace tremova_test
