// Processor feature check once per process, and the cap tests set.
#include "VectorLevel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tremova {

namespace {

VectorLevel CapFromEnvironment()
{
    const char* value = std::getenv("TREMOVA_ISA");
    if (value && std::strcmp(value, "portable") == 0) {
        return VectorLevel::Portable;
    }
    if (value && std::strcmp(value, "avx2") == 0) {
        return VectorLevel::Avx2;
    }
    return VectorLevel::Avx512;
}

std::atomic<int>& Cap()
{
    static std::atomic<int> cap{static_cast<int>(CapFromEnvironment())};
    return cap;
}

}  // namespace

VectorLevel DetectedVectorLevel()
{
#if defined(__x86_64__) || defined(__i386__)
    // libgcc's check includes the operating system's support for the wide registers.
    static const VectorLevel level = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) {
            return VectorLevel::Avx512;
        }
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
            return VectorLevel::Avx2;
        }
        return VectorLevel::Portable;
    }();
    return level;
#else
    return VectorLevel::Portable;
#endif
}

VectorLevel ActiveVectorLevel()
{
    const int cap = Cap().load(std::memory_order_relaxed);
    const int detected = static_cast<int>(DetectedVectorLevel());
    return static_cast<VectorLevel>(cap < detected ? cap : detected);
}

void SetVectorLevelCap(VectorLevel cap)
{
    Cap().store(static_cast<int>(cap), std::memory_order_relaxed);
}

VectorLevel VectorLevelCap()
{
    return static_cast<VectorLevel>(Cap().load(std::memory_order_relaxed));
}

bool ProcessorHas(Extension extension)
{
#if defined(__x86_64__) || defined(__i386__)
    // The builtin takes only literal names, so every extension is read once into a table.
    static const bool has[] = {
        (__builtin_cpu_init(), __builtin_cpu_supports("avx512vnni") != 0),
        __builtin_cpu_supports("avx512vbmi") != 0,
        __builtin_cpu_supports("avx512vbmi2") != 0,
        __builtin_cpu_supports("avx512vpopcntdq") != 0,
        __builtin_cpu_supports("bmi2") != 0,
        __builtin_cpu_supports("popcnt") != 0,
        __builtin_cpu_supports("avx512bf16") != 0,
    };
    return has[static_cast<int>(extension)];
#else
    (void)extension;
    return false;
#endif
}

bool AmdFromFamily1A()
{
    static const bool from1A = [] {
        bool detected = false;
#if defined(__x86_64__) || defined(__i386__)
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        // 0x68747541: "Auth" of AuthenticAMD
        if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) && ebx == 0x68747541u && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
            const unsigned base = (eax >> 8) & 0xfu;
            const unsigned family = base + (base == 0xfu ? (eax >> 20) & 0xffu : 0u);
            detected = family >= 0x1au;
        }
#endif
        // The choices differ by processor, so the tests run the other kind's too (TREMOVA_TUNING=swapped):
        // each kind's paths are then checked on either machine. They ask for no instruction beyond their level.
        const char* tuning = std::getenv("TREMOVA_TUNING");
        return tuning && std::strcmp(tuning, "swapped") == 0 ? !detected : detected;
    }();
    return from1A;
}

}  // namespace tremova
